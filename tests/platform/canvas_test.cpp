#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "vcl/Bevel.h"
#include "vcl/Canvas.h"
#include "vcl/Exceptions.h"
#include "vcl/GraphicControl.h"
#include "vcl/PaintContext.h"
#include "vcl/Screen.h"
#include "vcl/backends/Recording.h"

namespace vcl {
namespace {

using recording::TFrameRecord;
using recording::TLineRecord;
using recording::TRecordingDevice;
using recording::TRecordLog;
using recording::TRectRecord;
using recording::TTextRecord;

// A canvas drawing into a log at a fixed resolution.
struct RecordedCanvas : ::testing::Test {
  // Declared before the canvas because the device writes through a pointer to it: the log is built
  // first and destroyed last.
  TRecordLog log;
  TCanvas canvas{
      std::make_shared<TRecordingDevice>(recording::kControlCanvas, &log, [] { return 96; })};
};

TEST_F(RecordedCanvas, NewCanvasHasControlFontBlackSolidPenWhiteSolidBrush) {
  EXPECT_EQ(canvas.Font(), TFont());
  EXPECT_EQ(canvas.Pen().Color(), clBlack);
  EXPECT_EQ(canvas.Pen().Style(), psSolid);
  EXPECT_EQ(canvas.Brush().Color(), clWhite);
  EXPECT_EQ(canvas.Brush().Style(), bsSolid);
  EXPECT_EQ(canvas.PenPos(), (TPoint{0, 0}));
}

// A line starts at the pen position, which LineTo moves even when nothing is drawn. The clear-pen
// call goes from (5, 2) to (5, 9) without a record, so the last line has to start at (5, 9).
TEST_F(RecordedCanvas, ClearPenLineDrawsNothingButMovesThePen) {
  canvas.Pen().SetColor(clBtnShadow);
  canvas.MoveTo(1, 2);
  canvas.LineTo(5, 2);
  canvas.Pen().SetStyle(psClear);
  canvas.LineTo(5, 9);
  canvas.Pen().SetStyle(psSolid);
  canvas.LineTo(0, 9);
  ASSERT_EQ(log.Records.size(), 2u);
  EXPECT_EQ(std::get<TLineRecord>(log.Records[0]),
            (TLineRecord{"control", {1, 2}, {5, 2}, RGB(0x80, 0x80, 0x80)}));
  EXPECT_EQ(std::get<TLineRecord>(log.Records[1]),
            (TLineRecord{"control", {5, 9}, {0, 9}, RGB(0x80, 0x80, 0x80)}));
  EXPECT_EQ(canvas.PenPos(), (TPoint{0, 9}));
}

TEST_F(RecordedCanvas, RectanglePenAndBrushAreNullWhileClear) {
  const struct {
    TPenStyle pen;
    TBrushStyle brush;
    std::optional<TColor> wantPen, wantBrush;
  } cases[] = {
      {psSolid, bsSolid, clRed, RGB(0xC0, 0xC0, 0xC0)},
      {psClear, bsSolid, std::nullopt, RGB(0xC0, 0xC0, 0xC0)},
      {psSolid, bsClear, clRed, std::nullopt},
      {psClear, bsClear, std::nullopt, std::nullopt},
  };
  // Set once, since changing a style keeps the colour: clRed is back in the third case after the
  // clear pen of the second.
  canvas.Pen().SetColor(clRed);
  canvas.Brush().SetColor(clBtnFace);
  for (const auto& c : cases) {
    log.Clear();
    canvas.Pen().SetStyle(c.pen);
    canvas.Brush().SetStyle(c.brush);
    canvas.Rectangle(TRect{0, 1, 20, 10});
    ASSERT_EQ(log.Records.size(), 1u);
    EXPECT_EQ(std::get<TRectRecord>(log.Records[0]),
              (TRectRecord{"control", {0, 1, 20, 10}, c.wantPen, c.wantBrush}))
        << c.pen << c.brush;
  }
}

TEST_F(RecordedCanvas, TextCarriesResolvedFontAndBackgroundOnlyWhileBrushSolid) {
  TFont font;
  font.SetName("arial");
  font.SetSize(6);
  font.SetColor(clHighlight);
  canvas.SetFont(font);
  canvas.Brush().SetColor(clWindow);
  // Neither text is drawn here, so the last check shows that TextOut leaves the pen alone.
  canvas.MoveTo(7, 7);
  canvas.TextOut(3, 4, "10");
  canvas.Brush().SetStyle(bsClear);
  canvas.TextOut(5, 6, "20");
  ASSERT_EQ(log.Records.size(), 2u);
  EXPECT_EQ(
      std::get<TTextRecord>(log.Records[0]),
      (TTextRecord{"control", {3, 4}, "10", "arial", 6, RGB(0, 0, 0x80), RGB(0xFF, 0xFF, 0xFF)}));
  EXPECT_EQ(std::get<TTextRecord>(log.Records[1]),
            (TTextRecord{"control", {5, 6}, "20", "arial", 6, RGB(0, 0, 0x80), std::nullopt}));
  EXPECT_EQ(canvas.PenPos(), (TPoint{7, 7}));
}

// The em height is size * dpi / 72, rounded with halves to even. A character is (em + 1) div 2
// wide and the height is em * 5 div 4: 8 points at 96 gives em 11, so "100" is 3 * 6 = 18 wide and
// 55 div 4 = 13 high.
TEST(SyntheticTextExtent, MetricsAtScreenAndPrinterResolutions) {
  const struct {
    int size, dpi;
    std::string_view text;
    TTextExtent extent;
  } cases[] = {
      {6, 96, "100", {12, 10}},    // em 8
      {8, 96, "100", {18, 13}},    // em 10.67 -> 11
      {6, 600, "100", {75, 62}},   // em 50
      {8, 600, "100", {102, 83}},  // em 66.67 -> 67
      {6, 96, "", {0, 10}},
      {7, 72, "x", {4, 8}},       // em 7: characters (em + 1) div 2 wide
      {5, 36, "x", {1, 2}},       // em 2.5 -> 2, a half to even
      {7, 36, "x", {2, 5}},       // em 3.5 -> 4
      {6, 96, "5 µm", {16, 10}},  // characters, not bytes
      {6,
       96,
       "a\xff"
       "b\xe2\x82",
       {20, 10}},                 // a stray or cut-off byte is one character each
      {-6, 96, "100", {12, 10}},  // a negative size measures as its magnitude
      // Longer ASCII runs, with a character of two bytes inside or after them.
      {6, 96, "1000000000050", {52, 10}},
      {6, 96, "12345678\xc2\xb5", {36, 10}},
      {6,
       96,
       "1234567\xc2\xb5"
       "89",
       {40, 10}},
      {6, 96, "123456789012345\xc2\xb5", {64, 10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SyntheticTextExtent(c.size, c.dpi, c.text), c.extent)
        << c.size << " pt at " << c.dpi << ": " << c.text;
  }
}

// One character at these limits is about 3.2E16 wide and still fits in 64 bits; a thousand of
// them, about 3.2E19, pass the limit near 9.2E18 and must raise.
TEST(SyntheticTextExtent, HugeSizeRaisesInsteadOfOverflowing) {
  const TTextExtent one = SyntheticTextExtent(INT_MAX, INT_MAX, "x");
  EXPECT_GT(one.Width, 0);
  EXPECT_GT(one.Height, one.Width);
  EXPECT_THROW(SyntheticTextExtent(INT_MAX, INT_MAX, std::string(1000, 'x')), EIntOverflow);
}

// A canvas without a device measures at the resolution of its control's
// screen, else at the application's.
TEST(Canvas, WithoutDeviceDrawsNothingAndMeasuresAtTheScreensResolution) {
  TForm form;
  form.SetPaintContext(TPaintContext(TScreen(1920, 1080, 600)));
  TGraphicControl control(&form);
  control.SetParent(&form);
  TCanvas& canvas = control.Canvas();
  canvas.LineTo(5, 5);
  canvas.Rectangle(0, 0, 1, 1);
  canvas.TextOut(0, 0, "x");
  EXPECT_EQ(canvas.PenPos(), (TPoint{5, 5}));
  EXPECT_EQ(canvas.PixelsPerInch(), 600);
  EXPECT_EQ(canvas.TextExtent("100"), (TTextExtent{102, 83}));
  EXPECT_EQ(TCanvas().PixelsPerInch(), Screen().PixelsPerInch());
}

TEST_F(RecordedCanvas, Frame3DRecordsTheRectPassedInAndShrinksByPositiveWidths) {
  const struct {
    std::int64_t width;
    TRect after;
  } cases[] = {
      {1, {1, 1, 199, 32}},
      {4, {4, 4, 196, 29}},
      {0, {0, 0, 200, 33}},
      {-2, {0, 0, 200, 33}},
  };
  for (const auto& c : cases) {
    log.Clear();
    // Made anew for each width because Frame3D changes the rect it is given. The record keeps the
    // rect as it was before, and the width as passed, even when it is 0 or negative.
    TRect r{0, 0, 200, 33};
    Frame3D(canvas, r, clBtnHighlight, clBlack, c.width);
    EXPECT_EQ(r, c.after) << c.width;
    ASSERT_EQ(log.Records.size(), 1u);
    EXPECT_EQ(std::get<TFrameRecord>(log.Records[0]),
              (TFrameRecord{"control", {0, 0, 200, 33}, RGB(0xFF, 0xFF, 0xFF), clBlack, c.width}));
  }
}

TEST_F(RecordedCanvas, Frame3DSecondRingLiesInsideTheFirst) {
  TRect r{0, 0, 10, 10};
  Frame3D(canvas, r, clWhite, clBlack, 1);
  Frame3D(canvas, r, clBlack, clWhite, 2);
  EXPECT_EQ(std::get<TFrameRecord>(log.Records[1]).Rect, (TRect{1, 1, 9, 9}));
  EXPECT_EQ(r, (TRect{3, 3, 7, 7}));
}

TEST_F(RecordedCanvas, Frame3DOverflowDrawsNothingAndKeepsTheRect) {
  // The left edge is 1 because 1 + INT64_MAX is one past the largest 64-bit integer, while 0 +
  // INT64_MAX would fit. The new edges must be computed before anything is drawn or stored.
  TRect r{1, 0, 10, 10};
  EXPECT_THROW(Frame3D(canvas, r, clWhite, clBlack, INT64_MAX), EIntOverflow);
  EXPECT_EQ(r, (TRect{1, 0, 10, 10}));
  EXPECT_TRUE(log.Records.empty());
}

// Outside a pass the device asks for its resolution at every measurement; a
// pass reads it once at its start and keeps it to its end, nested passes
// included; a fixed-resolution device follows SetPixelsPerInch.
TEST(RecordingDevice, ResolutionIsAskedOutsideAPassAndReadOnceAtTheStartOfEach) {
  TRecordLog log;
  int dpi = 72;
  TRecordingDevice device(recording::kControlCanvas, &log, [&dpi] { return dpi; });
  const TFontSpec font{"Sans", 8, clBlack};
  EXPECT_EQ(device.MeasureText(font, "ab"), (TTextExtent{8, 10}));
  dpi = 144;
  EXPECT_EQ(device.MeasureText(font, "ab"), (TTextExtent{16, 20}));
  device.PassBegins();
  dpi = 72;
  EXPECT_EQ(device.MeasureText(font, "ab"), (TTextExtent{16, 20}));
  device.PassBegins();
  EXPECT_EQ(device.MeasureText(font, "ab"), (TTextExtent{8, 10}));
  device.PassEnds();
  dpi = 144;
  EXPECT_EQ(device.MeasureText(font, "ab"), (TTextExtent{8, 10}));
  device.PassEnds();
  EXPECT_EQ(device.MeasureText(font, "ab"), (TTextExtent{16, 20}));
  device.PassEnds();  // an unmatched end changes nothing
  dpi = 72;
  EXPECT_EQ(device.MeasureText(font, "ab"), (TTextExtent{8, 10}));

  TRecordingDevice fixed(recording::kPrinterCanvas, &log, 72);
  fixed.PassBegins();
  EXPECT_EQ(fixed.MeasureText(font, "ab"), (TTextExtent{8, 10}));
  fixed.SetPixelsPerInch(144);
  EXPECT_EQ(fixed.MeasureText(font, "ab"), (TTextExtent{16, 20}));
  fixed.PassEnds();
}

// Inside a pass or outside, at any size, a text measures as the synthetic
// metrics say: short ASCII labels, long texts, other characters, and sizes
// and resolutions that change between texts.
TEST(RecordingDevice, MeasuresEveryTextAsTheSyntheticMetrics) {
  TRecordLog log;
  int dpi = 96;
  TRecordingDevice device(recording::kControlCanvas, &log, [&dpi] { return dpi; });
  const std::string_view texts[] = {"", "2", "100", "1234567890123456", "12345678901234567",
                                    "5 \xc2\xb5m", "a\xff", std::string_view("a\0b", 3), "\xe2\x82",
                                    // A character of two bytes at each place of a short text.
                                    "12345\xc2\xb5", "1234567\xc2\xb5",
                                    "\xc2\xb5"
                                    "345678901234",
                                    "123456\xc2\xb5"
                                    "9012345",
                                    "123456789012\xc2\xb5"};
  for (const bool inPass : {false, true}) {
    dpi = 96;
    if (inPass) device.PassBegins();
    for (const int size : {6, 8, 6, -6, 600}) {
      for (const int resolution : {96, 600}) {
        dpi = resolution;  // read at every text outside a pass, not inside one
        const int at = inPass ? 96 : resolution;
        for (const std::string_view text : texts) {
          EXPECT_EQ(device.MeasureText(TFontSpec{"Sans", size, clBlack}, text),
                    SyntheticTextExtent(size, at, text))
              << (inPass ? "in a pass, " : "") << size << " pt at " << at << ": " << text;
        }
      }
    }
    if (inPass) device.PassEnds();
  }
  const TFontSpec huge{"Sans", INT_MAX, clBlack};
  dpi = INT_MAX;
  device.PassBegins();
  EXPECT_EQ(device.MeasureText(huge, "xxxxxxxxxxxxxxxx"),
            SyntheticTextExtent(INT_MAX, INT_MAX, "xxxxxxxxxxxxxxxx"));
  EXPECT_THROW(device.MeasureText(huge, std::string(1000, 'x')), EIntOverflow);
  device.PassEnds();
}

// Records handed to the sink one after another each carry their own strings,
// though the device fills one record again for every label.
TEST_F(RecordedCanvas, EachTextRecordKeepsItsOwnTextAndFont) {
  canvas.Font().SetName("A long font name past the short-string buffer");
  canvas.TextOut(1, 2, "a label longer than sixteen bytes");
  canvas.Font().SetName("Sans");
  canvas.TextOut(3, 4, "b");
  ASSERT_EQ(log.Records.size(), 2u);
  const auto& first = std::get<TTextRecord>(log.Records[0]);
  const auto& second = std::get<TTextRecord>(log.Records[1]);
  EXPECT_EQ(first.Text, "a label longer than sixteen bytes");
  EXPECT_EQ(first.Font, "A long font name past the short-string buffer");
  EXPECT_EQ(second.Text, "b");
  EXPECT_EQ(second.Font, "Sans");
  EXPECT_EQ(second.At, (TPoint{3, 4}));
}

// A text record carries the font of its own text, however the font changed
// since the text before: in place, on another canvas of the same device, or
// given without a version.
TEST_F(RecordedCanvas, EachTextRecordCarriesTheFontItWasWrittenIn) {
  TCanvas other{canvas.SharedDevice()};
  canvas.Font().SetName("Sans");
  other.Font().SetName("Mono");
  canvas.TextOut(0, 0, "a");
  canvas.Font().SetName("Sant");  // the same length, in the same buffer
  canvas.TextOut(0, 0, "b");
  other.TextOut(0, 0, "c");
  canvas.TextOut(0, 0, "d");
  canvas.SetFont(other.Font());
  canvas.TextOut(0, 0, "e");
  canvas.Device()->Text(TPoint{}, "f", TFontSpec{"Serif", 8, clBlack}, std::nullopt);
  canvas.TextOut(0, 0, "g");
  canvas.Font().SetSize(11);
  canvas.TextOut(0, 0, "h");
  canvas.Font().SetColor(clBtnFace);  // resolved to its RGB value
  canvas.TextOut(0, 0, "i");
  struct TFontOf {
    std::string Name;
    int Size;
    TColor Color;
    bool operator==(const TFontOf&) const = default;
  };
  std::vector<TFontOf> fonts;
  for (const auto& record : log.Records) {
    const auto& text = std::get<TTextRecord>(record);
    fonts.push_back({text.Font, text.Size, text.Color});
  }
  const TColor black = ColorToRGB(TFont().Color());
  EXPECT_EQ(fonts, (std::vector<TFontOf>{{"Sans", 8, black},
                                         {"Sant", 8, black},
                                         {"Mono", 8, black},
                                         {"Sant", 8, black},
                                         {"Mono", 8, black},
                                         {"Serif", 8, clBlack},
                                         {"Mono", 8, black},
                                         {"Mono", 11, black},
                                         {"Mono", 11, ColorToRGB(clBtnFace)}}));
}

}  // namespace
}  // namespace vcl
