// The heaviest rulers there are, at the largest area a picture may have,
// drawn whole on every device: recorded, drawn on PNG and SVG pictures and
// written, and printed to PDF. Each pass, and each writing of a picture, takes
// less than a second of processor time; under the sanitizers, which slow
// everything many times over, the bound only catches a pass that never ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/PropertyText.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/PdfPrinter.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/VkRulers.h"

#if defined(__SANITIZE_ADDRESS__)
#define VKRULERS_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VKRULERS_SLOW_BUILD 1
#endif
#endif

namespace {

#ifdef VKRULERS_SLOW_BUILD
constexpr auto kBound = std::chrono::seconds(60);
#else
constexpr auto kBound = std::chrono::seconds(1);
#endif

// One of the heaviest rulers: property words as a trace script writes them,
// Min, Max and Div standing for the axis's own names.
struct TWorst {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Settings;
  int ScreenPixelsPerInch = 96;
};

const std::vector<TWorst>& Worst() {
  static const std::vector<TWorst> rows{
      {"the default ruler", {}},
      {"a huge font on millimetres", {{"LengthUnits", "luActualMM"}, {"Font.Size", "2147483647"}}},
      // A label at every tick, 4 digits each, a tick every 8 pixels: the
      // labels lie over each other about a thousand times.
      {"a huge font on an inch label at every tick",
       {{"LengthUnits", "luActualInches"}, {"InchDivisions", "1"}, {"Font.Size", "2147483647"}},
       8},
      {"the custom scale's cap of the longest labels in a large font",
       {{"Min", "0"},
        {"Max", "100"},
        {"Div", "1e-9"},
        {"AutoDecimals", "false"},
        {"Decimals", "255"},
        {"Font.Size", "200"}}},
      {"the widest bevels",
       {{"BevelWidth", "2147483647"}, {"BevelInner", "bvRaised"}, {"BevelOuter", "bvLowered"}}},
  };
  return rows;
}

class BoundedDrawing : public ::testing::Test {
 protected:
  BoundedDrawing() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vkrulers-drawing-XXXXXX").string();
    if (mkdtemp(pattern.data())) FDir = pattern;
    FForm.SetWidth(static_cast<std::int32_t>(vcl::cairo::kMaxSurfaceSide));
    FForm.SetHeight(static_cast<std::int32_t>(vcl::cairo::kMaxSurfaceSide));
  }
  ~BoundedDrawing() override {
    if (!FDir.empty()) std::filesystem::remove_all(FDir);
  }

  // A ruler of the largest area a picture may have, long side along its axis.
  template <class R>
  std::unique_ptr<R> Make(const TWorst& row) {
    constexpr bool horizontal = std::is_same_v<R, vkrulers::THRuler>;
    auto ruler = std::make_unique<R>(&FForm);
    const std::int64_t across = vcl::cairo::kMaxSurfaceArea / vcl::cairo::kMaxSurfaceSide;
    Set(*ruler, "Width", std::to_string(horizontal ? vcl::cairo::kMaxSurfaceSide : across));
    Set(*ruler, "Height", std::to_string(horizontal ? across : vcl::cairo::kMaxSurfaceSide));
    for (const auto& [name, value] : row.Settings) {
      const bool axis = name == "Min" || name == "Max" || name == "Div";
      Set(*ruler, axis ? (horizontal ? "X" : "Y") + name : name, value);
    }
    return ruler;
  }

  template <class R>
  static void Set(R& ruler, const std::string& name, const std::string& value) {
    const vcl::TPropTarget target = vcl::ResolveProperty(ruler, name);
    ASSERT_TRUE(target.Prop) << name;
    vcl::SetPropValue(*target.Object, *target.Prop,
                      vcl::PropValueFromText(*target.Prop, value, name));
  }

  // The processor time this thread has taken: what a busy machine does not
  // add to, as it adds to the time on the clock.
  static std::chrono::nanoseconds Busy() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  }

  // Runs `draw` and holds it to the bound.
  static void Timed(const char* what, const std::function<void()>& draw) {
    SCOPED_TRACE(what);
    const std::chrono::nanoseconds start = Busy();
    draw();
    const auto took = Busy() - start;
    EXPECT_LT(took, kBound) << std::chrono::duration<double>(took).count() << " s";
  }

  template <class R>
  void DrawEverywhere(const TWorst& row) {
    FForm.SetPaintContext(vcl::TPaintContext(vcl::TScreen(1920, 1080, row.ScreenPixelsPerInch)));
    const std::unique_ptr<R> ruler = Make<R>(row);
    vcl::recording::TRecordLog log;
    FForm.SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&log));
    Timed("recording", [&] { ruler->Paint(); });
    EXPECT_FALSE(log.Records.empty());
    FForm.SetSurface(nullptr);
    for (const auto kind : {vcl::cairo::TImageKind::Png, vcl::cairo::TImageKind::Svg}) {
      const bool png = kind == vcl::cairo::TImageKind::Png;
      SCOPED_TRACE(png ? "PNG" : "SVG");
      // The pass and the writing of the picture, each on its own.
      vcl::cairo::TCairoSurface surface(kind, ruler->Width(), ruler->Height(),
                                        ruler->WindowOrigin());
      surface.Fill(vcl::ColorToRGB(ruler->Color()));
      ruler->Canvas().SetDevice(surface.DeviceFor(*ruler));
      Timed("pass", [&] { ruler->Paint(); });
      ruler->Canvas().SetDevice(nullptr);
      const std::filesystem::path path = FDir / (png ? "ruler.png" : "ruler.svg");
      vcl::TAtomicFile file(path);
      Timed("writing", [&] { surface.WriteTo(file); });
      file.Commit();
      EXPECT_TRUE(std::filesystem::exists(path));
    }
    vcl::cairo::TPdfPrinterSettings settings;
    settings.OutputFile = FDir / "ruler.pdf";
    settings.DpiX = settings.DpiY = vcl::cairo::kMaxPrinterDpi;
    vcl::TPrinter printer(std::make_unique<vcl::cairo::TPdfPrinter>(settings));
    const vcl::TPaintContextScope onPaper(
        FForm, vcl::TPaintContext(FForm.PaintContext().Screen(), &printer));
    Timed("printed to PDF", [&] { ruler->Print(0, 0, true, true); });
    EXPECT_TRUE(std::filesystem::exists(FDir / "ruler.pdf"));
  }

  vcl::TForm FForm;
  std::filesystem::path FDir;

 private:
};

TEST_F(BoundedDrawing, TheHeaviestRulersTakeLessThanTheBoundOnEveryDevice) {
  ASSERT_FALSE(FDir.empty());
  for (const TWorst& row : Worst()) {
    SCOPED_TRACE(row.Name);
    {
      SCOPED_TRACE("THRuler");
      DrawEverywhere<vkrulers::THRuler>(row);
    }
    {
      SCOPED_TRACE("TVRuler");
      DrawEverywhere<vkrulers::TVRuler>(row);
    }
  }
}

}  // namespace
