#include "CairoDevice.h"

#include <pixman.h>

#include <algorithm>
#include <cstdint>

namespace vcl::cairo::detail {
namespace {

// Geometry is worked out in 128 bits: device coordinates are any 64-bit
// values, and their differences and offsets must not overflow.
using Wide = __int128;
using UWide = unsigned __int128;

struct TWideRect {
  Wide Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Left >= Right || Top >= Bottom; }
  friend bool operator==(const TWideRect&, const TWideRect&) = default;
};

TWideRect Intersection(const TWideRect& a, const TWideRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool Intersects(const TWideRect& a, const TWideRect& b) {
  return !Intersection(a, b).Empty();
}

Wide Abs(Wide v) {
  return v < 0 ? -v : v;
}

// The pixels of a rectangle inside a raster target's clip, 0 when it is
// empty: the clip lies on an image, whose sides are far below 2^31.
std::int64_t Area(const TWideRect& r) {
  if (r.Empty()) return 0;
  return static_cast<std::int64_t>(r.Right - r.Left) * static_cast<std::int64_t>(r.Bottom - r.Top);
}

// Fills whole pixels of one target, given in device coordinates, cut to the
// target's clip.
class TPixelWriter {
 public:
  explicit TPixelWriter(const TDrawTarget& target)
      : FCr(target.Cr),
        FOffset(target.Offset),
        FClip{Wide(target.Clip.Left) - target.Offset.X, Wide(target.Clip.Top) - target.Offset.Y,
              Wide(target.Clip.Right) - target.Offset.X,
              Wide(target.Clip.Bottom) - target.Offset.Y},
        FBatch(target.Batch),
        FElements(target.Elements) {}

  // The clip in device coordinates.
  const TWideRect& Clip() const { return FClip; }
  // What a vector target may still take; null on a raster target.
  TElementBudget* Elements() const { return FElements; }

  // Inline in every operation: a pass fills a rectangle for each tick.
  [[gnu::always_inline]] void Fill(const TWideRect& rect, TColor color) {
    const TWideRect r = Intersection(rect, FClip);
    if (r.Empty()) return;
    if (FElements && !FElements->Take(1)) return;
    // Inside the clip every value is small (the clip is a surface's pixels),
    // so it converts through 64 bits, which is cheaper than from 128.
    const auto pixels = [](Wide v) { return static_cast<std::int64_t>(v); };
    const TRect p{pixels(r.Left + FOffset.X), pixels(r.Top + FOffset.Y),
                  pixels(r.Right + FOffset.X), pixels(r.Bottom + FOffset.Y)};
    if (FBatch) {
      FBatch->Add(FCr, color, p);
      return;
    }
    SetSourceColor(FCr, color);
    cairo_rectangle(FCr, static_cast<double>(p.Left), static_cast<double>(p.Top),
                    static_cast<double>(p.Right - p.Left), static_cast<double>(p.Bottom - p.Top));
    cairo_fill(FCr);
  }
  // Fills what waits, before anything else is drawn on the context.
  void Flush() {
    if (FBatch) FBatch->Flush();
  }

 private:
  cairo_t* FCr;
  TPoint FOffset;
  TWideRect FClip;
  TDrawBatch* FBatch;
  TElementBudget* FElements;
};

// A run of pixels of a line that share their minor coordinate.
struct TRun {
  bool Open = false;
  Wide MajorMin = 0, MajorMax = 0, Minor = 0;
};

}  // namespace

TCairoDevice::TCairoDevice(std::string_view name, std::shared_ptr<TTextEngine> text)
    : FName(name), FText(std::move(text)) {}

void TCairoDevice::Line(TPoint from, TPoint to, TColor pen) {
  const TDrawTarget target = Target();
  if (!target.Cr) return;
  TPixelWriter writer(target);
  const TWideRect& clip = writer.Clip();
  if (clip.Empty()) return;

  const Wide dx = Wide(to.X) - from.X;
  const Wide dy = Wide(to.Y) - from.Y;
  if (dx == 0 && dy == 0) return;
  if (dx == 0 || dy == 0) {
    // Parallel to an axis (every tick of a ruler): the pixels from `from` up
    // to, not including, `to` are one rectangle.
    const auto span = [](Wide a, Wide d) {
      return d >= 0 ? std::pair{a, a + d} : std::pair{a + d + 1, a + 1};
    };
    const auto [left, right] = span(from.X, dx);
    const auto [top, bottom] = span(from.Y, dy);
    writer.Fill({left, top, dx == 0 ? right + 1 : right, dy == 0 ? bottom + 1 : bottom}, pen);
    return;
  }
  // The line steps one pixel at a time along its major axis and rounds the
  // minor coordinate to the nearest pixel (a half away from the start); the
  // end point is not drawn.
  const bool xMajor = Abs(dx) >= Abs(dy);
  const Wide major0 = xMajor ? from.X : from.Y;
  const Wide minor0 = xMajor ? from.Y : from.X;
  const Wide dMajor = xMajor ? dx : dy;
  const Wide dMinor = xMajor ? dy : dx;
  const Wide majorStep = dMajor > 0 ? 1 : -1;
  const Wide minorStep = dMinor >= 0 ? 1 : -1;
  const UWide steps = static_cast<UWide>(Abs(dMajor));  // below 2^64
  const UWide rise = static_cast<UWide>(Abs(dMinor));   // at most steps
  const Wide clipMajor0 = xMajor ? clip.Left : clip.Top;
  const Wide clipMajor1 = xMajor ? clip.Right : clip.Bottom;
  const Wide clipMinor0 = xMajor ? clip.Top : clip.Left;
  const Wide clipMinor1 = xMajor ? clip.Bottom : clip.Right;

  // Only the steps whose major coordinate lies in the clip are visited.
  Wide first = majorStep > 0 ? clipMajor0 - major0 : major0 - clipMajor1 + 1;
  Wide last = majorStep > 0 ? clipMajor1 - major0 : major0 - clipMajor0 + 1;
  first = std::max<Wide>(first, 0);
  last = std::min<Wide>(last, static_cast<Wide>(steps));
  if (first >= last) return;

  // The minor offset of step i is round(i × rise / steps), kept as a quotient
  // and remainder so that nothing overflows.
  const UWide product = static_cast<UWide>(first) * rise;
  UWide quotient = product / steps;
  UWide remainder = product % steps;

  TRun run;
  auto flush = [&] {
    if (!run.Open) return;
    const TWideRect majorSpan{run.MajorMin, run.Minor, run.MajorMax + 1, run.Minor + 1};
    writer.Fill(xMajor
                    ? majorSpan
                    : TWideRect{majorSpan.Top, majorSpan.Left, majorSpan.Bottom, majorSpan.Right},
                pen);
    run.Open = false;
  };
  for (Wide i = first; i < last; ++i) {
    const Wide offset = static_cast<Wide>(quotient + (2 * remainder >= steps ? 1 : 0));
    const Wide minor = minor0 + minorStep * offset;
    const Wide major = major0 + majorStep * i;
    const bool inside = minor >= clipMinor0 && minor < clipMinor1;
    if (run.Open && (!inside || minor != run.Minor)) flush();
    if (inside) {
      if (!run.Open) run = TRun{true, major, major, minor};
      run.MajorMin = std::min(run.MajorMin, major);
      run.MajorMax = std::max(run.MajorMax, major);
    }
    remainder += rise;
    if (remainder >= steps) {
      remainder -= steps;
      ++quotient;
    }
  }
  flush();
}

void TCairoDevice::Rectangle(const TRect& rect, std::optional<TColor> pen,
                             std::optional<TColor> brush) {
  const TDrawTarget target = Target();
  if (!target.Cr) return;
  TPixelWriter writer(target);
  const Wide l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  if (brush) {
    // A rectangle that paints the whole clip hides all that was drawn before
    // (every pass of a control starts with one): text may cover the clip
    // kMaxTextLayers times over again.
    const Wide inset = pen ? 0 : 1;
    const TWideRect painted{l, t, r - inset, b - inset};
    if (Intersection(painted, writer.Clip()) == writer.Clip()) FTextPixelsLeft.reset();
  }
  if (!pen) {
    // Without an outline the filled area is one pixel narrower and lower, as
    // on the platform the controls come from.
    if (brush) writer.Fill({l, t, r - 1, b - 1}, *brush);
    return;
  }
  if (l >= r || t >= b) return;
  if (brush) writer.Fill({l + 1, t + 1, r - 1, b - 1}, *brush);
  writer.Fill({l, t, r, t + 1}, *pen);
  writer.Fill({l, b - 1, r, b}, *pen);
  writer.Fill({l, t + 1, l + 1, b - 1}, *pen);
  writer.Fill({r - 1, t + 1, r, b - 1}, *pen);
}

void TCairoDevice::Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight,
                           std::int64_t width) {
  const TDrawTarget target = Target();
  if (!target.Cr || width <= 0) return;
  TPixelWriter writer(target);
  const TWideRect& clip = writer.Clip();
  const TWideRect outer{rect.Left, rect.Top, rect.Right, rect.Bottom};
  // Rings that lie wholly outside a clip inside them are skipped, so a huge
  // frame costs no more than the pixels it can touch.
  const Wide first =
      std::max<Wide>(0, std::min({clip.Left - outer.Left, clip.Top - outer.Top,
                                  outer.Right - clip.Right, outer.Bottom - clip.Bottom}));
  const auto ring = [&](Wide k) {
    return TWideRect{outer.Left + k, outer.Top + k, outer.Right - k, outer.Bottom - k};
  };
  Wide end = first;
  while (end < width && !ring(end).Empty() && Intersects(ring(end), clip)) ++end;
  if (end == first) return;
  // Ring k is a top row and a left column in topLeft, a right column and a
  // bottom row in bottomRight; the top-right and bottom-left corners belong
  // to bottomRight. No pixel is in two colours, so on pixels the columns of
  // all rings may be filled together where they run side by side: a wide
  // frame on a tall control is then a few rectangles rather than thousands
  // of columns, each filled a row at a time. Paper and SVG keep the rings.
  const bool together = target.Batch != nullptr;
  const Wide last = end - 1;
  const Wide leftTop = outer.Top + last, leftBottom = outer.Bottom - 1 - last;
  const Wide rightBottom = outer.Bottom - last;
  const bool core = together && leftTop < leftBottom;
  // The parts of a column of rows [top, bottom) outside the rows [from, to)
  // that every ring's column covers.
  const auto column = [&](Wide x, Wide top, Wide bottom, Wide from, Wide to, TColor color) {
    if (!core) {
      writer.Fill({x, top, x + 1, bottom}, color);
      return;
    }
    writer.Fill({x, top, x + 1, from}, color);
    writer.Fill({x, to, x + 1, bottom}, color);
  };
  for (Wide k = first; k < end; ++k) {
    const TWideRect r = ring(k);
    const Wide l = r.Left, t = r.Top, right = r.Right - 1, b = r.Bottom - 1;
    writer.Fill({l, t, right, t + 1}, topLeft);
    if (core && k == first)
      writer.Fill({outer.Left + first, leftTop, outer.Left + end, leftBottom}, topLeft);
    column(l, t, b, leftTop, leftBottom, topLeft);
    if (core && k == first)
      writer.Fill({outer.Right - end, leftTop, outer.Right - first, rightBottom}, bottomRight);
    column(right, t, b + 1, leftTop, rightBottom, bottomRight);
    writer.Fill({l, b, right + 1, b + 1}, bottomRight);
  }
}

void TCairoDevice::Text(TPoint at, std::string_view text, const TFontSpec& font,
                        std::optional<TColor> background) {
  const TDrawTarget target = Target();
  if (!target.Cr) return;
  const TResolution resolution = Resolution();
  const TTextEngine::TLine* line = FText->Shape(font, text, resolution);
  const TTextExtent extent = TTextEngine::Extent(line);
  TPixelWriter writer(target);
  const TWideRect& clip = writer.Clip();
  const TWideRect cell{at.X, at.Y, Wide(at.X) + extent.Width, Wide(at.Y) + extent.Height};
  // Glyphs may reach beyond their cell, but not beyond their ink.
  TWideRect reach;
  if (line) {
    const TRect ink = TTextEngine::Ink(*line);
    reach = {cell.Left + ink.Left, cell.Top + ink.Top, cell.Left + ink.Right,
             cell.Top + ink.Bottom};
  }
  const TWideRect seen = Intersection(reach, clip);
  const TWideRect filled = background ? Intersection(cell, clip) : TWideRect{};
  // Most labels of a ruler wider than its picture show nowhere.
  if (seen.Empty() && filled.Empty()) return;
  if (!writer.Elements()) {
    // On pixels a text costs those it covers, its background's and its
    // glyphs'. Beyond kMaxTextLayers times the clip since it was last painted
    // whole, text lies under text drawn there many times over already (labels
    // in a huge font), and is left out.
    const std::int64_t cost = Area(filled) + Area(seen);
    const std::int64_t most = kMaxTextLayers * Area(clip);
    const std::int64_t left = std::min(FTextPixelsLeft.value_or(most), most);
    if (cost > left) return;
    FTextPixelsLeft = left - cost;
  }
  if (background) writer.Fill(cell, *background);
  if (seen.Empty()) return;
  const bool clipped = seen != reach;
  // A vector drawing takes a glyph at most for each byte of the text, and a
  // clip of its own where the text crosses the clip.
  if (TElementBudget* elements = writer.Elements();
      elements && !elements->Take(static_cast<std::int64_t>(TTextEngine::Bytes(*line)) + clipped))
    return;
  cairo_t* cr = target.Cr;
  const TRect& c = target.Clip;
  const double x = static_cast<double>(Wide(at.X) + target.Offset.X);
  const double y = static_cast<double>(Wide(at.Y) + target.Offset.Y);
  if (!clipped && target.Batch && target.Batch->TakesGlyphs()) {
    if (const TTextEngine::TGlyphRun* run = TTextEngine::Glyphs(*line)) {
      // Inside the clip: pixels of the surface.
      const auto pixels = [](Wide v) { return static_cast<std::int64_t>(v); };
      const TRect ink{pixels(seen.Left + target.Offset.X), pixels(seen.Top + target.Offset.Y),
                      pixels(seen.Right + target.Offset.X), pixels(seen.Bottom + target.Offset.Y)};
      const TPoint cell{pixels(Wide(at.X) + target.Offset.X), pixels(Wide(at.Y) + target.Offset.Y)};
      target.Batch->AddGlyphs(cr, TTextEngine::Font(*run), font.Color, ink,
                              TTextEngine::Count(*run), TTextEngine::Stamp(*run), cell,
                              [&](cairo_glyph_t* out) { TTextEngine::Place(*run, x, y, out); });
      return;
    }
  }
  writer.Flush();
  const auto draw = [&] {
    FText->Draw(cr, x, y, *line, font.Color, resolution, static_cast<double>(c.Left),
                static_cast<double>(c.Right));
  };
  if (!clipped) {
    // Nothing the text draws can fall outside the clip: no need to set one.
    draw();
    return;
  }
  cairo_save(cr);
  cairo_rectangle(cr, static_cast<double>(c.Left), static_cast<double>(c.Top),
                  static_cast<double>(c.Right - c.Left), static_cast<double>(c.Bottom - c.Top));
  cairo_clip(cr);
  draw();
  cairo_restore(cr);
}

TTextExtent TCairoDevice::MeasureText(const TFontSpec& font, std::string_view text) {
  return FText->Measure(font, text, Resolution());
}

TDrawBatch::~TDrawBatch() {
  for (const TGlyphRun& run : FGlyphRuns) cairo_scaled_font_destroy(run.Font);
  if (FTarget) pixman_image_unref(FTarget);
  if (FSolid) pixman_image_unref(FSolid);
}

void TDrawBatch::Add(cairo_t* cr, TColor color, const TRect& rect) {
  if (FCr != cr) Flush();
  FCr = cr;
  // A fill over waiting glyphs must come after them, and so must every fill
  // after it.
  if (!FOverGlyphs && FInk.Touches(rect)) {
    FOverGlyphs = true;
    FFirstOver = FRunCount;
  }
  // What waits in other colours and lies wholly under the new rectangle is
  // painted over by it.
  for (std::size_t i = 0; i < FRunCount; ++i) {
    TRun& run = FRuns[i];
    if (run.Color == color) continue;
    std::vector<TRect>& rects = run.Rects;
    for (std::size_t k = 0; k < rects.size();) {
      const TRect& r = rects[k];
      if (r.Left >= rect.Left && r.Top >= rect.Top && r.Right <= rect.Right &&
          r.Bottom <= rect.Bottom) {
        rects[k] = rects.back();
        rects.pop_back();
      } else {
        ++k;
      }
    }
  }
  const std::size_t layerStart = FOverGlyphs ? FFirstOver : 0;
  if (FRunCount == layerStart || FRuns[FRunCount - 1].Color != color) {
    if (FRunCount == kMaxRuns) {
      // Everything drawn, the rectangle starts the runs again.
      Flush();
      FCr = cr;
    }
    if (FRuns.size() == FRunCount) FRuns.emplace_back();
    FRuns[FRunCount].Color = color;
    ++FRunCount;
  }
  FRuns[FRunCount - 1].Rects.push_back(rect);
}

bool TDrawBatch::PrepareGlyphs(cairo_t* cr, cairo_scaled_font_t* font, TColor color,
                               const TRect& ink, const TTextEngine::TStamp* stamp, TPoint cell) {
  // Glyphs under a fill that waits over the glyphs would come before it.
  if (FCr != cr || (FOverGlyphs && FillsOverTouch(ink))) Flush();
  FCr = cr;
  const auto area = [](const TRect& r) { return (r.Right - r.Left) * (r.Bottom - r.Top); };
  bool touches = false;
  if (!FGlyphRuns.empty()) {
    TGlyphRun& last = FGlyphRuns.back();
    touches = FInk.Touches(ink, last.FirstInk);
    // Glyphs shown together that overlap (the digits of one label may) are
    // blended through a mask as large as all of them: labels far apart are
    // shown apart.
    const TRect box{std::min(last.Box.Left, ink.Left), std::min(last.Box.Top, ink.Top),
                    std::max(last.Box.Right, ink.Right), std::max(last.Box.Bottom, ink.Bottom)};
    if (!last.Stamp && last.Font == font && last.Color == color && !touches &&
        area(box) - last.Area - area(ink) <= kMaxSpareMaskPixels) {
      last.Box = box;
      last.Area += area(ink);
      FInk.Add(ink);
      return false;
    }
  }
  if (FGlyphRuns.size() == kMaxGlyphRuns) {
    Flush();
    FCr = cr;
    touches = false;
  }
  // A label over a waiting one would be a call of its own: on an image it is
  // blended through its stamp.
  const bool stamped = stamp && touches && Target();
  FGlyphRuns.push_back({cairo_scaled_font_reference(font), color, FGlyphList.size(), FInk.Size(),
                        ink, area(ink), stamped ? stamp : nullptr, cell});
  FInk.Add(ink);
  return stamped;
}

pixman_image_t* TDrawBatch::Target() {
  if (!FImage || cairo_image_surface_get_format(FImage) != CAIRO_FORMAT_RGB24) return nullptr;
  unsigned char* data = cairo_image_surface_get_data(FImage);
  const int width = cairo_image_surface_get_width(FImage);
  const int height = cairo_image_surface_get_height(FImage);
  const int stride = cairo_image_surface_get_stride(FImage);
  if (!data) return nullptr;
  if (FTarget && FTargetData == data && FTargetWidth == width && FTargetHeight == height &&
      FTargetStride == stride)
    return FTarget;
  if (FTarget) pixman_image_unref(FTarget);
  // The format Cairo gives pixman for an RGB24 image.
  FTarget = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                     reinterpret_cast<std::uint32_t*>(data), stride);
  FTargetData = FTarget ? data : nullptr;
  FTargetWidth = width;
  FTargetHeight = height;
  FTargetStride = stride;
  return FTarget;
}

pixman_image_t* TDrawBatch::Solid(TColor color) {
  if (FSolid && FSolidColor == color) return FSolid;
  if (FSolid) pixman_image_unref(FSolid);
  // Cairo's solid source of an opaque colour of whole 8-bit channels: each
  // channel v as v × 257 of 65535, which pixman takes back to v.
  const auto channel = [](int v) { return static_cast<std::uint16_t>((v & 0xFF) * 257); };
  const pixman_color_t c{channel(GetRValue(color)), channel(GetGValue(color)),
                         channel(GetBValue(color)), 0xFFFF};
  FSolid = pixman_image_create_solid_fill(&c);
  FSolidColor = color;
  return FSolid;
}

void TDrawBatch::Stamp(const TGlyphRun& run) {
  const TTextEngine::TStamp& stamp = *run.Stamp;
  if (!stamp.Image) return;  // covers nothing
  pixman_image_t* target = Target();
  pixman_image_t* solid = Solid(run.Color);
  if (!target || !solid) return;
  // On the image: the cell lies inside the clip, far below 2^31.
  const auto x = static_cast<std::int32_t>(run.Cell.X + stamp.Left);
  const auto y = static_cast<std::int32_t>(run.Cell.Y + stamp.Top);
  pixman_image_composite32(PIXMAN_OP_OVER, solid, stamp.Image, target, 0, 0, 0, 0, x, y,
                           stamp.Width, stamp.Height);
}

bool TDrawBatch::FillsOverTouch(const TRect& ink) const {
  for (std::size_t i = FFirstOver; i < FRunCount; ++i) {
    for (const TRect& r : FRuns[i].Rects) {
      if (r.Left < ink.Right && ink.Left < r.Right && r.Top < ink.Bottom && ink.Top < r.Bottom)
        return true;
    }
  }
  return false;
}

// Rows at least this wide are filled by pixman's unrolled loops; narrower
// ones (a tick, a bevel's column) cost less row by row here.
constexpr std::int64_t kWideFill = 32;

bool TDrawBatch::WriteRuns(std::size_t from, std::size_t to) {
  if (!FImage || cairo_image_surface_get_format(FImage) != CAIRO_FORMAT_RGB24) return false;
  cairo_surface_flush(FImage);
  unsigned char* data = cairo_image_surface_get_data(FImage);
  if (!data) return false;
  const std::int64_t width = cairo_image_surface_get_width(FImage);
  const std::int64_t height = cairo_image_surface_get_height(FImage);
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(FImage));
  TRect dirty{width, height, 0, 0};
  for (std::size_t i = from; i < to; ++i) {
    const TColor color = FRuns[i].Color;
    // Opaque, as Cairo writes an RGB24 pixel.
    const auto channel = [](int v) { return static_cast<std::uint32_t>(v) & 0xFFu; };
    const std::uint32_t pixel = 0xFF000000u | channel(GetRValue(color)) << 16 |
                                channel(GetGValue(color)) << 8 | channel(GetBValue(color));
    for (const TRect& rect : FRuns[i].Rects) {
      const TRect r{std::max<std::int64_t>(rect.Left, 0), std::max<std::int64_t>(rect.Top, 0),
                    std::min(rect.Right, width), std::min(rect.Bottom, height)};
      if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
      dirty = {std::min(dirty.Left, r.Left), std::min(dirty.Top, r.Top),
               std::max(dirty.Right, r.Right), std::max(dirty.Bottom, r.Bottom)};
      if (r.Right - r.Left >= kWideFill) {
        pixman_fill(reinterpret_cast<std::uint32_t*>(data), static_cast<int>(stride / 4), 32,
                    static_cast<int>(r.Left), static_cast<int>(r.Top),
                    static_cast<int>(r.Right - r.Left), static_cast<int>(r.Bottom - r.Top), pixel);
        continue;
      }
      for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::fill(row + r.Left, row + r.Right, pixel);
      }
    }
  }
  if (dirty.Left < dirty.Right) {
    cairo_surface_mark_dirty_rectangle(
        FImage, static_cast<int>(dirty.Left), static_cast<int>(dirty.Top),
        static_cast<int>(dirty.Right - dirty.Left), static_cast<int>(dirty.Bottom - dirty.Top));
  }
  return true;
}

void TDrawBatch::FillRuns(std::size_t from, std::size_t to) {
  if (WriteRuns(from, to)) return;
  for (std::size_t i = from; i < to; ++i) {
    const TRun& run = FRuns[i];
    if (run.Rects.empty()) continue;
    for (const TRect& r : run.Rects) {
      cairo_rectangle(FCr, static_cast<double>(r.Left), static_cast<double>(r.Top),
                      static_cast<double>(r.Right - r.Left), static_cast<double>(r.Bottom - r.Top));
    }
    SetSourceColor(FCr, run.Color);
    cairo_fill(FCr);
  }
}

void TDrawBatch::Flush() {
  const std::size_t below = FOverGlyphs ? FFirstOver : FRunCount;
  FillRuns(0, below);
  // Cairo draws into the image, the stamps are blended into its pixels:
  // each side sees what the other wrote.
  bool stamping = false;
  TRect stamped{0, 0, 0, 0};
  const auto endStamps = [&] {
    if (!stamping) return;
    stamping = false;
    const TRect r{std::max<std::int64_t>(stamped.Left, 0), std::max<std::int64_t>(stamped.Top, 0),
                  std::min<std::int64_t>(stamped.Right, cairo_image_surface_get_width(FImage)),
                  std::min<std::int64_t>(stamped.Bottom, cairo_image_surface_get_height(FImage))};
    if (r.Left < r.Right && r.Top < r.Bottom)
      cairo_surface_mark_dirty_rectangle(FImage, static_cast<int>(r.Left), static_cast<int>(r.Top),
                                         static_cast<int>(r.Right - r.Left),
                                         static_cast<int>(r.Bottom - r.Top));
  };
  for (std::size_t i = 0; i < FGlyphRuns.size(); ++i) {
    const TGlyphRun& run = FGlyphRuns[i];
    if (run.Stamp) {
      const TTextEngine::TStamp& s = *run.Stamp;
      const TRect r{run.Cell.X + s.Left, run.Cell.Y + s.Top, run.Cell.X + s.Left + s.Width,
                    run.Cell.Y + s.Top + s.Height};
      if (!stamping) {
        cairo_surface_flush(FImage);
        stamping = true;
        stamped = r;
      }
      stamped = {std::min(stamped.Left, r.Left), std::min(stamped.Top, r.Top),
                 std::max(stamped.Right, r.Right), std::max(stamped.Bottom, r.Bottom)};
      Stamp(run);
      cairo_scaled_font_destroy(run.Font);
      continue;
    }
    endStamps();
    const std::size_t end = i + 1 < FGlyphRuns.size() ? FGlyphRuns[i + 1].Begin : FGlyphList.size();
    SetSourceColor(FCr, run.Color);
    cairo_set_scaled_font(FCr, run.Font);
    cairo_show_glyphs(FCr, FGlyphList.data() + run.Begin, static_cast<int>(end - run.Begin));
    cairo_scaled_font_destroy(run.Font);
  }
  endStamps();
  FillRuns(below, FRunCount);
  for (std::size_t i = 0; i < FRunCount; ++i) FRuns[i].Rects.clear();
  FRunCount = 0;
  FOverGlyphs = false;
  FGlyphRuns.clear();
  FGlyphList.clear();
  FInk.Clear();
  FCr = nullptr;
}

// Pixels of a raster surface, whose sides are far below 2^31.
void TDrawBatch::TRects::Add(const TRect& r) {
  FLeft.push_back(static_cast<std::int32_t>(r.Left));
  FTop.push_back(static_cast<std::int32_t>(r.Top));
  FRight.push_back(static_cast<std::int32_t>(r.Right));
  FBottom.push_back(static_cast<std::int32_t>(r.Bottom));
}

bool TDrawBatch::TRects::Touches(const TRect& r, std::size_t from) const {
  const auto left = static_cast<std::int32_t>(r.Left), top = static_cast<std::int32_t>(r.Top);
  const auto right = static_cast<std::int32_t>(r.Right);
  const auto bottom = static_cast<std::int32_t>(r.Bottom);
  // Without an early exit the loop runs four rectangles at a time.
  int touching = 0;
  const std::size_t n = FLeft.size();
  for (std::size_t i = from; i < n; ++i) {
    touching |= (FLeft[i] < right) & (left < FRight[i]) & (FTop[i] < bottom) & (top < FBottom[i]);
  }
  return touching != 0;
}

void TDrawBatch::TRects::Clear() {
  FLeft.clear();
  FTop.clear();
  FRight.clear();
  FBottom.clear();
}

}  // namespace vcl::cairo::detail
