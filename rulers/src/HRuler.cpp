// The horizontal ruler's own steps of the paint pass: its labels, centred on
// their tick or beside it, and the far-edge ticks of its length scales.
#include <optional>
#include <string>

#include "RulerCore.h"

namespace vkrulers::detail {

using vcl::AddChecked;
using vcl::Round;
using vcl::SubChecked;

namespace {

// Writes the label of the tick the pen stands on at height y: centred on the
// tick, or `gap` pixels right of it. It must end left of `rightEnd`; a centred
// label (and, with `testLeft`, a label beside its tick) must also pass the left
// end, its left edge taken one text width back from the tick or from x.
void WriteLabel(vcl::TCanvas& dc, const std::string& text, std::int64_t y, bool centred,
                std::int64_t gap, bool testLeft, double rightEnd, std::int64_t offsetX) {
  const std::int64_t w = dc.TextWidth(text);
  const std::int64_t penX = dc.PenPos().X;
  const std::int64_t x = centred ? SubChecked(penX, w / 2) : AddChecked(penX, gap);
  if (!Below(AddChecked(x, w), rightEnd)) return;
  if (centred && !(SubChecked(AddChecked(penX, w / 2), w) > offsetX)) return;
  if (!centred && testLeft && !(SubChecked(x, w) > offsetX)) return;
  dc.TextOut(x, y, text);
}

}  // namespace

void TRulerCore::Axis<THRuler>::PaintCustomScale(THRuler& r, const TPrintScale& device,
                                                 const TCustomScale& scale, double tickPos) {
  auto pen = TRulerCore::Pen(r, device);
  const std::int64_t bottom = Round(static_cast<double>(r.ClientRect().Bottom) * pen.AcrossScale);
  const bool centred = r.FDivisionPlacement == dpHMiddle;
  // The font stays the same through the loop, and so do the labels' row and
  // their gap: both are worked out at the first label.
  std::optional<std::int64_t> labelY;
  std::int64_t gap = 0;
  TRulerCore::CustomScaleLoop(
      r, pen, scale, tickPos, [&](std::int32_t tickIndex, bool even, double value) {
        if (!even) return;
        if (!labelY) {
          const std::int64_t y =
              AddChecked(SubChecked(bottom, pen.Canvas.TextHeight("2")) / 2, pen.OffsetAcross);
          gap = Round(3.0 * pen.AlongScale);
          labelY = y;
        }
        WriteLabel(pen.Canvas, TRulerCore::Label(r, tickIndex, value), *labelY, centred, gap, false,
                   pen.End, pen.OffsetAlong);
      });
}

void TRulerCore::Axis<THRuler>::PaintLengthScale(THRuler& r, const TPrintScale& device,
                                                 const TCustomScale&) {
  const bool inches = r.FLengthUnits == luActualInches;
  const double spacing = LengthTickSpacing(r.FLengthUnits, device.PixelsPerInch, r.FInchDivisions);
  if (spacing == 0) return;
  auto pen = TRulerCore::Pen(r, device);
  const double ds = pen.AcrossScale;
  const double units = inches ? 10 : 4;
  const std::int64_t ub = Round(r.Height() / units);
  const std::int64_t b = r.ClientRect().Bottom - 1;
  const std::int64_t g = Round(3 * pen.AlongScale);
  const std::int64_t labelY =
      AddChecked(SubChecked(Round(static_cast<double>(r.ClientRect().Bottom) * ds),
                            pen.Canvas.TextHeight("2")) /
                     2,
                 pen.OffsetAcross);
  const bool centred = r.FDivisionPlacement == dpHMiddle;
  TRulerCore::LengthScaleLoop(
      r, pen, spacing,
      // Measured down from the bottom row in control pixels, then scaled.
      [&](std::int64_t x, std::int64_t weight, std::int64_t) {
        pen.MoveTo(x, Place(ds, static_cast<double>(b), pen.OffsetAcross));
        pen.LineTo(x, Place(ds, static_cast<double>(SubChecked(b, vcl::MulChecked(ub, weight))),
                            pen.OffsetAcross));
      },
      // Whole inches, the first tick included, or whole centimetres after the first.
      [&](std::int32_t tickIndex, bool whole) {
        if (!(inches ? whole : whole && tickIndex > 0)) return;
        WriteLabel(pen.Canvas,
                   r.FScaleMemo->NumberText(LengthLabelNumber(inches, tickIndex, r.FInchDivisions)),
                   labelY, centred, g, inches, pen.End, pen.OffsetAlong);
      });
}

}  // namespace vkrulers::detail
