// Labels that overlap each other on a PNG surface, as long numbers closer
// than their width do: the picture must be that of drawing every label in its
// turn, each with a call of its own (what a surface read after every
// operation draws), in every font, size and colour, with lines and fills
// drawn over and between them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "support.h"
#include "vcl/Canvas.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/VkRulers.h"

namespace {

using cairotest::TSketch;
using vcl::TCanvas;
using vcl::TColor;
using vcl::recording::TRecord;

// The pixels of `surface`, RGB only.
std::vector<std::uint32_t> PixelsOf(vcl::cairo::TCairoSurface& surface, int width, int height) {
  cairo_surface_t* image = surface.Handle();
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
    for (int x = 0; x < width; ++x) pixels.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

// Draws `steps` on `sketch` of `form` (width × height) on a PNG surface; with
// `inTurn` the surface is read after every step, which draws what waits.
std::vector<std::uint32_t> Draw(vcl::TForm& form, TSketch& sketch, int width, int height,
                                const std::vector<std::function<void(TCanvas&)>>& steps,
                                bool inTurn) {
  vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Png, width, height);
  form.SetSurface(std::shared_ptr<vcl::cairo::TCairoSurface>(&surface, [](auto*) {}));
  for (const auto& step : steps) {
    step(sketch.Canvas());
    if (inTurn) surface.Handle();
  }
  std::vector<std::uint32_t> pixels = PixelsOf(surface, width, height);
  form.SetSurface(nullptr);
  return pixels;
}

void ExpectSame(const std::vector<std::uint32_t>& waiting, const std::vector<std::uint32_t>& inTurn,
                int width) {
  ASSERT_EQ(waiting.size(), inTurn.size());
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    if (waiting[i] != inTurn[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "first at (" << first % static_cast<std::size_t>(width) << ", "
                           << first / static_cast<std::size_t>(width) << ")";
}

struct TLook {
  const char* Font;
  int Size;
  TColor Ink, Paper, Line;
};

// Fonts whose digits share pixels with their neighbours (Arial's, as the
// rulers draw them) and fonts whose digits do not, small and large, dark on
// light and light on dark.
const TLook kLooks[] = {
    {"arial", 6, vcl::clBlack, vcl::RGB(0xC0, 0xC0, 0xC0), vcl::clBlack},
    {"arial", 8, vcl::clNavy, vcl::clYellow, vcl::clRed},
    {"arial", 13, vcl::clWhite, vcl::clNavy, vcl::clLime},
    {"sans-serif", 6, vcl::clBlack, vcl::clWhite, vcl::clBlue},
    {"sans-serif", 9, vcl::clMaroon, vcl::RGB(0xC0, 0xC0, 0xC0), vcl::clBlack},
    {"serif", 10, vcl::clBlack, vcl::clAqua, vcl::clPurple},
    {"monospace", 7, vcl::clWhite, vcl::clBlack, vcl::clYellow},
};

TEST(OverlappingLabels, ComeOutAsEachDrawnInItsTurn) {
  constexpr int kWidth = 420, kHeight = 150;
  for (const TLook& look : kLooks) {
    SCOPED_TRACE(std::string(look.Font) + " " + std::to_string(look.Size));
    vcl::TForm form;
    form.SetWidth(kWidth);
    form.SetHeight(kHeight);
    TSketch sketch(&form);
    sketch.SetWidth(kWidth);
    sketch.SetHeight(kHeight);
    std::vector<std::function<void(TCanvas&)>> steps;
    steps.push_back([&](TCanvas& c) {
      c.Brush().SetStyle(vcl::bsSolid);
      c.Brush().SetColor(look.Paper);
      c.Pen().SetStyle(vcl::psClear);
      c.Rectangle(0, 0, kWidth + 1, kHeight + 1);
      c.Pen().SetStyle(vcl::psSolid);
      c.Brush().SetStyle(vcl::bsClear);
      c.Font().SetName(look.Font);
      c.Font().SetSize(look.Size);
      c.Font().SetColor(look.Ink);
    });
    const auto label = [&](std::int64_t x, std::int64_t y, std::string text) {
      steps.push_back([=](TCanvas& c) { c.TextOut(x, y, text); });
    };
    const auto line = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
      steps.push_back([=, &look](TCanvas& c) {
        c.Pen().SetColor(look.Line);
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
      });
    };
    const std::int64_t em = look.Size * 96 / 72;
    // A row of long numbers, each over the one before, each under a tick
    // drawn after it, as on a ruler far from zero.
    for (int i = 0; i < 12; ++i) {
      const std::int64_t x = 2 + i * em * 3;
      label(x, 2 + (i % 3 == 2), "10000000000" + std::to_string(10 + i));
      line(x + em, 0, x + em, 2 * em);
    }
    // Labels piled down a column closer than their height, a vertical
    // ruler's labels too close together, and one a pixel over another.
    for (int i = 0; i < 8; ++i) {
      label(3 + (i % 2), 3 * em + i * (em * 2 / 3), "-1000000" + std::to_string(i));
      label(em * 12 + i, 3 * em + i * (em / 2 + 1), std::to_string(888 + i));
    }
    label(em * 20, 3 * em, "88.25");
    label(em * 20 + 1, 3 * em + 1, "88.25");
    // A fill between two labels over it, then a label of another colour
    // over them all, then the first colour again.
    steps.push_back([&](TCanvas& c) {
      c.Brush().SetStyle(vcl::bsSolid);
      c.Brush().SetColor(look.Line);
      c.Pen().SetStyle(vcl::psClear);
      c.Rectangle(em * 24, 3 * em, em * 24 + 9, 3 * em + 9);
      c.Pen().SetStyle(vcl::psSolid);
      c.Brush().SetStyle(vcl::bsClear);
    });
    label(em * 24 - 4, 3 * em + 2, "7777777");
    steps.push_back([&](TCanvas& c) {
      c.Font().SetColor(look.Line);
      c.TextOut(em * 25, 3 * em + 3, "1234567");
      c.Font().SetColor(look.Ink);
    });
    label(em * 26, 3 * em + 4, "1234567");
    ExpectSame(Draw(form, sketch, kWidth, kHeight, steps, false),
               Draw(form, sketch, kWidth, kHeight, steps, true), kWidth);
  }
}

// Passes every operation on to `inner` and reads the surface after each, so
// that what waits is drawn then: every label with a call of its own.
class TInTurnDevice : public vcl::TDevice {
 public:
  TInTurnDevice(std::shared_ptr<vcl::TDevice> inner, vcl::cairo::TCairoSurface& surface)
      : FInner(std::move(inner)), FSurface(surface) {}
  std::string_view Name() const override { return FInner->Name(); }
  int PixelsPerInch() const override { return FInner->PixelsPerInch(); }
  void Line(vcl::TPoint from, vcl::TPoint to, TColor pen) override {
    FInner->Line(from, to, pen);
    FSurface.Handle();
  }
  void Rectangle(const vcl::TRect& rect, std::optional<TColor> pen,
                 std::optional<TColor> brush) override {
    FInner->Rectangle(rect, pen, brush);
    FSurface.Handle();
  }
  void Text(vcl::TPoint at, std::string_view text, const vcl::TFontSpec& font,
            std::optional<TColor> background) override {
    FInner->Text(at, text, font, background);
    ++FTexts;
    FSurface.Handle();
  }
  vcl::TTextExtent MeasureText(const vcl::TFontSpec& font, std::string_view text) override {
    return FInner->MeasureText(font, text);
  }
  void Frame3D(const vcl::TRect& rect, TColor topLeft, TColor bottomRight,
               std::int64_t width) override {
    FInner->Frame3D(rect, topLeft, bottomRight, width);
    FSurface.Handle();
  }
  int Texts() const { return FTexts; }

 private:
  std::shared_ptr<vcl::TDevice> FInner;
  vcl::cairo::TCairoSurface& FSurface;
  int FTexts = 0;
};

// A ruler's own pass far from zero, where each label runs under its
// neighbour, against the same pass with every operation drawn in its turn.
TEST(OverlappingLabels, RulersFarFromZeroDrawWhatTheyDrawInTurn) {
  for (const bool vertical : {false, true}) {
    for (const TLook& look : {kLooks[0], kLooks[1], kLooks[4]}) {
      SCOPED_TRACE(std::string(vertical ? "TVRuler " : "THRuler ") + look.Font + " " +
                   std::to_string(look.Size));
      const int width = vertical ? 90 : 1200, height = vertical ? 700 : 33;
      vcl::TForm form;
      form.SetWidth(width);
      form.SetHeight(height);
      // 1e12 to 1e12 + 100 in steps of 1 along the ruler's axis.
      const auto make = [&](auto* r, auto setMin, auto setMax, auto setDiv) {
        r->SetParent(&form);
        r->SetWidth(width);
        r->SetHeight(height);
        (r->*setMax)(1e12 + 100);
        (r->*setMin)(1e12);
        (r->*setMax)(1e12 + 100);
        (r->*setDiv)(1);
        return std::unique_ptr<vcl::TGraphicControl>(r);
      };
      using vkrulers::THRuler, vkrulers::TVRuler;
      const std::unique_ptr<vcl::TGraphicControl> ruler =
          vertical
              ? make(new TVRuler(nullptr), &TVRuler::SetYMin, &TVRuler::SetYMax, &TVRuler::SetYDiv)
              : make(new THRuler(nullptr), &THRuler::SetXMin, &THRuler::SetXMax, &THRuler::SetXDiv);
      ruler->Font().SetName(look.Font);
      ruler->Font().SetSize(look.Size);
      ruler->SetColor(look.Paper);
      const auto pass = [&](bool inTurn) {
        vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Png, width, height);
        form.SetSurface(std::shared_ptr<vcl::cairo::TCairoSurface>(&surface, [](auto*) {}));
        auto device = std::make_shared<TInTurnDevice>(surface.DeviceFor(*ruler), surface);
        if (inTurn) ruler->Canvas().SetDevice(device);
        ruler->Paint();
        if (inTurn) {
          EXPECT_GE(device->Texts(), 40);
        }
        std::vector<std::uint32_t> pixels = PixelsOf(surface, width, height);
        ruler->Canvas().SetDevice(nullptr);
        form.SetSurface(nullptr);
        return pixels;
      };
      ExpectSame(pass(false), pass(true), width);
    }
  }
}

}  // namespace
