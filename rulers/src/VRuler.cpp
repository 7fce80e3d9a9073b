// The vertical ruler's own steps of the paint pass: its labels, centred across
// the ruler and set above their tick or centred on it, and the far-edge ticks
// of its length scales.
#include <optional>
#include <string>

#include "RulerCore.h"

namespace vkrulers::detail {
namespace {

// Writes the label of the tick the pen stands on at x: centred on the tick by
// `centredHeight` when given, which must then lie inside both ends, or with its
// top twice the font's point size above it (in device pixels down the page,
// `scaleY` per control pixel), which must lie below the top end.
void WriteLabel(vcl::TCanvas& dc, const std::string& text, std::int64_t x,
                std::optional<std::int64_t> centredHeight, double scaleY, std::int64_t offsetY,
                double bottomEnd) {
  const std::int64_t penY = dc.PenPos().Y;
  if (centredHeight) {
    const std::int64_t h = *centredHeight;
    const std::int64_t y = vcl::SubChecked(penY, h / 2);
    if (y > offsetY && Below(vcl::AddChecked(y, h), bottomEnd)) dc.TextOut(x, y, text);
  } else {
    const std::int64_t y = vcl::SubChecked(penY, vcl::Round(dc.Font().Size() * scaleY * 2.0));
    if (y > offsetY) dc.TextOut(x, y, text);
  }
}

}  // namespace

void TRulerCore::Axis<TVRuler>::PaintCustomScale(TVRuler& r, const TPrintScale& device,
                                                 const TCustomScale& scale, double tickPos) {
  auto pen = TRulerCore::Pen(r, device);
  const std::int64_t middle = vcl::Round(r.Width() * pen.AcrossScale) / 2;
  const bool centred = r.FDivisionPlacement == dpVMiddle;
  TRulerCore::CustomScaleLoop(
      r, pen, scale, tickPos, [&](std::int32_t tickIndex, bool even, double value) {
        if (!even || tickIndex == 0) return;
        const std::string& text = TRulerCore::Label(r, tickIndex, value);
        vcl::TCanvas& dc = pen.Canvas;
        const std::int64_t x =
            vcl::SubChecked(vcl::AddChecked(middle, pen.OffsetAcross), dc.TextWidth(text) / 2);
        std::optional<std::int64_t> centredHeight;
        if (centred) centredHeight = dc.TextHeight(text);
        WriteLabel(dc, text, x, centredHeight, pen.AlongScale, pen.OffsetAlong, pen.End);
      });
}

void TRulerCore::Axis<TVRuler>::PaintLengthScale(TVRuler& r, const TPrintScale& device,
                                                 const TCustomScale& scale) {
  const bool inches = r.FLengthUnits == luActualInches;
  const double spacing = LengthTickSpacing(r.FLengthUnits, PixelsPerInch(device), r.FInchDivisions);
  if (spacing == 0) return;
  auto pen = TRulerCore::Pen(r, device);
  const std::int64_t right =
      vcl::Round(static_cast<double>(r.ClientRect().Right) * pen.AcrossScale);
  const bool centred = r.FDivisionPlacement == dpVMiddle;
  TRulerCore::LengthScaleLoop(
      r, pen, spacing,
      [&](std::int64_t y, std::int64_t, std::int64_t length) {
        const std::int64_t edge = vcl::AddChecked(pen.OffsetAcross, right);
        pen.MoveTo(y, edge);
        pen.LineTo(y, vcl::SubChecked(edge, length));
      },
      // Whole inches or whole centimetres after the first tick, centred across the ruler.
      [&](std::int32_t tickIndex, bool whole) {
        vcl::TCanvas& dc = pen.Canvas;
        dc.Brush().SetStyle(vcl::bsClear);
        if (whole && tickIndex > 0) {
          const std::string& text =
              r.FScaleMemo->NumberText(LengthLabelNumber(inches, tickIndex, r.FInchDivisions));
          const std::int64_t x =
              vcl::AddChecked(vcl::SubChecked(right, dc.TextWidth(text)) / 2, pen.OffsetAcross);
          std::optional<std::int64_t> centredHeight;
          // Measured on the control's own canvas, also while printing.
          if (centred)
            centredHeight = r.Canvas().TextHeight(r.DoubleToString(scale.FirstTickValue));
          WriteLabel(dc, text, x, centredHeight, pen.AlongScale, pen.OffsetAlong, pen.End);
        }
        dc.Brush().SetStyle(vcl::bsSolid);
      });
}

}  // namespace vkrulers::detail
