// Pictures of forms and controls as files: PNG and SVG by extension, written
// whole or not at all, with errors that name the file.
#include <stdexcept>

#include "support.h"
#include "vcl/Exceptions.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/Recording.h"

namespace {

using cairotest::ReadFile;
using cairotest::TPicture;
using cairotest::TSketch;

// Renders a small form with one control to PNG and SVG files in the scratch directory, then reads
// the files back as pixels or as text. Each test starts from the same 40 x 30 form, whose sketch
// paints one red line, and changes only the sizes, the colours or the paint handler it needs.
// Refusals go through ExpectRefused, and the listing of the directory shows whether a failed write
// left something behind. The constructor runs before SetUp, so the directory does not exist yet
// while the form is being built.
class Render : public cairotest::TScratch {
 protected:
  Render() {
    form.SetColor(vcl::clBtnFace);
    form.SetWidth(40);
    form.SetHeight(30);
    sketch.SetLeft(5);
    sketch.SetTop(4);
    sketch.SetWidth(10);
    sketch.SetHeight(6);
    // The sketch stands at (5, 4), so a line from 0 to 10 on its row 0 covers form pixels (5, 4)
    // to (14, 4).
    sketch.OnPaint = [](vcl::TCanvas& canvas) {
      canvas.Pen().SetColor(vcl::clRed);
      canvas.MoveTo(0, 0);
      canvas.LineTo(10, 0);
    };
  }

  // Expects `render` to raise an Exception that names `path`, and no file there.
  void ExpectRefused(const std::function<void()>& render, const std::filesystem::path& path,
                     const std::string& reason) {
    // An exception that is not a vcl::Exception passes through the catch below and fails the test
    // by itself.
    try {
      render();
      ADD_FAILURE() << "no error for " << path;
    } catch (const vcl::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
    // The path must not exist before the call, since an earlier file would look like a partly
    // written one.
    EXPECT_FALSE(std::filesystem::exists(path));
  }

  // Declared before the sketch, which takes its address as parent. Members are destroyed in
  // reverse order, so the sketch goes while its form still exists.
  vcl::TForm form;
  TSketch sketch{&form};
};

TEST_F(Render, FormIsItsColourWithItsControlsAtTheirPlaces) {
  // As large as the form: if a hidden control were painted, its rectangle would change the corner
  // pixel checked below.
  TSketch hidden{&form};
  hidden.SetWidth(40);
  hidden.SetHeight(30);
  hidden.SetVisible(false);
  hidden.OnPaint = [](vcl::TCanvas& canvas) { canvas.Rectangle(0, 0, 40, 30); };

  vcl::TWinControl panel(nullptr);
  panel.SetParent(&form);
  panel.SetColor(vcl::clBlue);
  panel.SetLeft(20);
  panel.SetTop(10);
  panel.SetWidth(10);
  panel.SetHeight(10);
  // At (2, 3) in a panel at (20, 10), so its origin is form pixel (22, 13). Its line at y 1 falls
  // on form row 14 and would run on to x 35 if the panel did not end at x 29.
  TSketch inner{&panel};
  inner.SetLeft(2);
  inner.SetTop(3);
  inner.SetWidth(14);
  inner.SetHeight(4);
  inner.OnPaint = [](vcl::TCanvas& canvas) {
    canvas.Pen().SetColor(vcl::clLime);
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, 4);
    canvas.LineTo(14, 4);
    canvas.MoveTo(0, 1);
    canvas.LineTo(14, 1);  // beyond the panel's right edge at 10
  };

  // The upper-case extension checks that the picture type is chosen without regard to case.
  vcl::cairo::RenderForm(form, dir / "form.PNG");
  TPicture p(dir / "form.PNG");
  ASSERT_TRUE(p.Ok());
  ASSERT_EQ(p.Width(), 40);
  ASSERT_EQ(p.Height(), 30);
  const vcl::TColor face = vcl::ColorToRGB(vcl::clBtnFace);
  EXPECT_EQ(p.At(0, 0), face);
  EXPECT_EQ(p.At(5, 4), vcl::clRed);
  EXPECT_EQ(p.At(14, 4), vcl::clRed);
  // The line ends before its end point: 5 + 10 = 15 is background again.
  EXPECT_EQ(p.At(15, 4), face);
  EXPECT_EQ(p.At(5, 5), face);
  // First and last pixel of the panel: 20 + 10 - 1 = 29 across and 10 + 10 - 1 = 19 down.
  EXPECT_EQ(p.At(20, 10), vcl::clBlue);
  EXPECT_EQ(p.At(29, 19), vcl::clBlue);
  EXPECT_EQ(p.At(22, 13), vcl::clLime);
  EXPECT_EQ(p.At(22, 16), vcl::clLime);
  EXPECT_EQ(p.At(23, 13), vcl::clBlue);
  EXPECT_EQ(p.At(29, 14), vcl::clLime);
  EXPECT_EQ(p.At(30, 14), face) << "a window cuts its controls at its bounds";
  EXPECT_EQ(p.At(30, 20), face);
}

TEST_F(Render, FormGetsItsOwnSurfaceBack) {
  vcl::recording::TRecordLog log;
  auto recording = std::make_shared<vcl::recording::TRecordingSurface>(&log);
  form.SetSurface(recording);
  vcl::cairo::RenderForm(form, dir / "form.png");
  EXPECT_EQ(form.Surface(), recording);
  sketch.Paint();
  // MoveTo leaves no record, so the one record is the line of this Paint. It also shows that
  // rendering the form wrote nothing to the log.
  EXPECT_EQ(log.Records.size(), 1u) << "the control draws on the recording surface again";
}

TEST_F(Render, ControlAloneIsAPictureOfItsOwnSize) {
  sketch.SetColor(vcl::clYellow);
  vcl::cairo::RenderControl(sketch, dir / "sketch.png");
  TPicture p(dir / "sketch.png");
  ASSERT_TRUE(p.Ok());
  ASSERT_EQ(p.Width(), 10);
  ASSERT_EQ(p.Height(), 6);
  // Row 0 is all red and rows 1 to 5 are the control's own colour: alone, the control starts at
  // (0, 0) and not at its place in the form.
  EXPECT_EQ(p.CountOther(0, 0, 10, 1, vcl::clRed), 0);
  EXPECT_EQ(p.CountOther(0, 1, 10, 6, vcl::clYellow), 0);
  EXPECT_EQ(sketch.Canvas().Device(), nullptr) << "the form has no surface to give it";
}

TEST_F(Render, SvgIsTheSameDrawingInFormPixels) {
  vcl::cairo::RenderForm(form, dir / "form.svg");
  const std::string svg = ReadFile(dir / "form.svg");
  // Searching backwards from position 0 can match only at the very start of the file.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"40px\" height=\"30px\""), std::string::npos);
  // The background and the red line, as filled shapes.
  EXPECT_NE(svg.find("rgb(75.294118%,75.294118%,75.294118%)"), std::string::npos);
  // Colours are written as shares of 255: 192 gives the 75.294118% above, 255 gives 100%.
  EXPECT_NE(svg.find("rgb(100%,0%,0%)"), std::string::npos);
  EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
}

TEST_F(Render, BadTargetsAreRefusedWithTheFilesName) {
  ExpectRefused([&] { vcl::cairo::RenderForm(form, dir / "form.bmp"); }, dir / "form.bmp",
                "unknown picture type");
  ExpectRefused([&] { vcl::cairo::RenderForm(form, dir / "form"); }, dir / "form",
                "unknown picture type");
  // The reason here is the system's own error text, and the missing directories are not created on
  // the way.
  ExpectRefused([&] { vcl::cairo::RenderForm(form, dir / "no" / "such" / "form.png"); },
                dir / "no" / "such" / "form.png", "No such file or directory");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(Render, SizesOutsideTheLimitsAreRefused) {
  const struct {
    std::int32_t width, height;
  } cases[] = {{0, 30}, {40, 0}, {-5, 30}, {40000, 30}, {20000, 20000}};
  // 40000 x 30 is only 1.2 million pixels, fewer than the 2200 x 2000 picture saved further down,
  // so a side has a limit of its own besides the area.
  for (const auto& c : cases) {
    form.SetWidth(c.width);
    form.SetHeight(c.height);
    ExpectRefused([&] { vcl::cairo::RenderForm(form, dir / "form.png"); }, dir / "form.png",
                  "pixels");
  }
  // The form keeps 20000 x 20000 from the last case; the sketch alone is rendered here, and its
  // zero width is what is refused.
  sketch.SetWidth(0);
  ExpectRefused([&] { vcl::cairo::RenderControl(sketch, dir / "sketch.svg"); }, dir / "sketch.svg",
                "pixels");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(Render, FailingPaintLeavesTheExistingFileUntouched) {
  for (const char* name : {"form.png", "form.svg"}) {
    const auto path = dir / name;
    cairotest::WriteFile(path, "earlier picture");
    // Draws before it throws, so the failure comes when the picture has already been started.
    sketch.OnPaint = [](vcl::TCanvas& canvas) {
      canvas.Rectangle(0, 0, 5, 5);
      throw std::runtime_error("paint failed");
    };
    EXPECT_THROW(vcl::cairo::RenderForm(form, path), std::runtime_error);
    EXPECT_THROW(vcl::cairo::RenderControl(sketch, path), std::runtime_error);
    EXPECT_EQ(ReadFile(path), "earlier picture");
  }
  // The two entries are the files written by the test itself, one for each extension.
  EXPECT_EQ(Entries().size(), 2u) << "no temporary file is left";
}

TEST_F(Render, SvgOfMoreElementsThanItsCapIsRefusedWithNoFile) {
  // Each byte of a text that shows is an element: half the cap is written,
  // twice that is refused; a PNG picture has no such cap.
  const std::string half(static_cast<std::size_t>(vcl::cairo::kMaxVectorElements / 2), 'x');
  // Captured by reference, so raising it later makes the same handler draw the text twice.
  int times = 1;
  sketch.OnPaint = [&](vcl::TCanvas& canvas) {
    for (int i = 0; i < times; ++i) canvas.TextOut(0, 0, half);
  };
  vcl::cairo::RenderForm(form, dir / "half.svg");
  EXPECT_TRUE(std::filesystem::exists(dir / "half.svg"));
  times = 2;
  ExpectRefused([&] { vcl::cairo::RenderForm(form, dir / "form.svg"); }, dir / "form.svg",
                "more than " + std::to_string(vcl::cairo::kMaxVectorElements) + " elements");
  // The drawing just refused as SVG, still with two texts, goes through as PNG.
  vcl::cairo::RenderForm(form, dir / "form.png");
  EXPECT_EQ(Entries().size(), 2u) << "no temporary file is left";
}

TEST_F(Render, PngKeepsEveryPixelAtEverySize) {
  // Pictures above kMaxPlainlyEncodedArea pixels are compressed faster.
  const struct { std::int32_t width, height; } sizes[] = {{300, 200}, {2200, 2000}};
  sketch.SetWidth(2000);
  sketch.SetHeight(1800);
  sketch.OnPaint = [](vcl::TCanvas& canvas) {
    for (int i = 0; i < 200; ++i) {
      canvas.Pen().SetColor(vcl::RGB(i, 255 - i, (i * 7) % 256));
      canvas.MoveTo(i * 9, 0);
      canvas.LineTo(2000 - i * 3, 1800);
    }
    canvas.Font().SetSize(30);
    canvas.TextOut(20, 30, "0 1 2 3 4 5 6 7 8 9");
  };
  for (const auto& size : sizes) {
    form.SetWidth(size.width);
    form.SetHeight(size.height);
    vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Png, size.width, size.height);
    surface.Fill(vcl::clWhite);
    // The surface lives on the stack, so the shared pointer gets a deleter that does nothing.
    form.SetSurface(std::shared_ptr<vcl::cairo::TCairoSurface>(&surface, [](auto*) {}));
    sketch.Paint();
    surface.SaveToFile(dir / "picture.png");
    // Must come before the surface leaves scope at the end of the pass, or the form would keep a
    // dangling pointer.
    form.SetSurface(nullptr);
    const TPicture written(dir / "picture.png");
    ASSERT_TRUE(written.Ok());
    ASSERT_EQ(written.Width(), size.width);
    ASSERT_EQ(written.Height(), size.height);
    cairo_surface_t* drawn = surface.Handle();
    const unsigned char* data = cairo_image_surface_get_data(drawn);
    const int stride = cairo_image_surface_get_stride(drawn);
    int differing = 0;
    for (int y = 0; y < size.height; ++y) {
      // The stride counts bytes and may exceed four times the width, so rows are found through it
      // and only then read as 32-bit pixels.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < size.width; ++x) {
        const std::uint32_t px = row[x];
        // The top byte is dropped on both sides, leaving plain RGB; each unequal pixel adds one.
        differing += written.At(x, y) != vcl::RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
      }
    }
    EXPECT_EQ(differing, 0) << size.width << " x " << size.height;
  }
}

TEST_F(Render, SvgSurfaceIsWrittenOnce) {
  vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Svg, 10, 10);
  surface.SaveToFile(dir / "once.svg");
  // Saving ends an SVG surface, so a second save must raise an error and not leave an empty or
  // cut-off file.
  EXPECT_THROW(surface.SaveToFile(dir / "twice.svg"), vcl::Exception);
  EXPECT_FALSE(std::filesystem::exists(dir / "twice.svg"));
  // Its devices draw nothing now, without failing.
  surface.DeviceFor(sketch)->Rectangle({0, 0, 5, 5}, vcl::clRed, vcl::clRed);
}

}  // namespace
