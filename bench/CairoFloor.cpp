/*
 * Turns a recorded paint pass into a list of ready Cairo operations, all in the constructor, so
 * that Draw only walks FOps and shapes no text itself. Each record is broken into one-colour
 * rectangles, which go through AddFill, or into a shaped layout made by AddText. A replay appends
 * these to FOps in record order. The other kinds first gather them in FPaints, FPictureTexts and
 * FTextReach; EmitPicture then drops hidden rectangles, sorts the rest into layers between the
 * texts and writes FOps. Rectangles are half-open: Right and Bottom are the first pixels outside.
 */
#include "CairoFloor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "vcl/backends/CairoGlyphs.h"

namespace vkbench {
namespace {

using vcl::TRect;
using namespace vcl::recording;

// Rectangles that do not meet give an inverted result, not a zero one: columns 0 to 10 and 20 to
// 30 give Left 20 and Right 10. Test it with Empty before using its size.
TRect Intersection(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool Empty(const TRect& r) {
  return r.Left >= r.Right || r.Top >= r.Bottom;
}

// The pixels of an axis-parallel one-pixel line from `from` up to, not including, `to`.
TRect LinePixels(vcl::TPoint from, vcl::TPoint to) {
  // The start pixel is drawn and the end pixel is not, in either direction. A line from X 5 back
  // to X 2 covers columns 3, 4 and 5, hence the + 1 on both ends of the backward case.
  if (from.X == to.X) {
    return to.Y >= from.Y ? TRect{from.X, from.Y, from.X + 1, to.Y}
                          : TRect{from.X, to.Y + 1, from.X + 1, from.Y + 1};
  }
  if (from.Y == to.Y) {
    return to.X >= from.X ? TRect{from.X, from.Y, to.X, from.Y + 1}
                          : TRect{to.X + 1, from.Y, from.X + 1, from.Y + 1};
  }
  throw std::runtime_error("the floor draws only horizontal and vertical lines");
}

void SetSource(cairo_t* cr, double r, double g, double b) {
  cairo_set_source_rgb(cr, r, g, b);
}

}  // namespace

// The canvases are kept by pointer while the constructor runs, and afterwards FOps needs only
// their Cr. So the map may go once construction is over, but the Cairo contexts must live until
// the last Draw.
TCairoFloor::TCairoFloor(const std::vector<TRecord>& records,
                         const std::map<std::string, TFloorCanvas, std::less<>>& canvases,
                         TFloorKind kind)
    : FKind(kind) {
  for (const TRecord& record : records) {
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          // Job records name no canvas and draw nothing, so they are passed over before the
          // lookup.
          if constexpr (std::is_same_v<R, TJobRecord>) {
            return;
          } else {
            const auto it = canvases.find(r.Canvas);
            if (it == canvases.end())
              throw std::runtime_error("the floor has no canvas " + std::string(r.Canvas));
            const TFloorCanvas& canvas = it->second;
            if constexpr (std::is_same_v<R, TLineRecord>) {
              if (r.From != r.To) AddFill(canvas, r.Pen, LinePixels(r.From, r.To));
            } else if constexpr (std::is_same_v<R, TRectRecord>) {
              const TRect& q = r.Rect;
              if (!r.Pen) {
                // Without a pen the fill stops one pixel short at the right and bottom: a
                // rectangle from 0 to 10 fills 9 × 9 pixels.
                if (r.Brush) AddFill(canvas, *r.Brush, {q.Left, q.Top, q.Right - 1, q.Bottom - 1});
              } else if (!Empty(q)) {
                if (r.Brush)
                  AddFill(canvas, *r.Brush, {q.Left + 1, q.Top + 1, q.Right - 1, q.Bottom - 1});
                // The top and bottom strips take the corners and the side strips leave them out.
                // For 10 × 10 pixels that is 10 + 10 + 8 + 8 = 36 pixels, none painted twice.
                AddFill(canvas, *r.Pen, {q.Left, q.Top, q.Right, q.Top + 1});
                AddFill(canvas, *r.Pen, {q.Left, q.Bottom - 1, q.Right, q.Bottom});
                AddFill(canvas, *r.Pen, {q.Left, q.Top + 1, q.Left + 1, q.Bottom - 1});
                AddFill(canvas, *r.Pen, {q.Right - 1, q.Top + 1, q.Right, q.Bottom - 1});
              }
            } else if constexpr (std::is_same_v<R, TFrameRecord>) {
              // The rings do not overlap: each colour's strips can go first or last.
              const TRect& c = canvas.Clip;
              // Ring k lies wholly outside the clip while k is less than the smallest overhang of
              // the four sides. A frame that sticks out by 5, 5, 8 and 9 pixels starts at ring 5;
              // if one side does not stick out, no ring is skipped.
              const std::int64_t skip = std::max<std::int64_t>(
                  0, std::min({c.Left - r.Rect.Left, c.Top - r.Rect.Top, r.Rect.Right - c.Right,
                               r.Rect.Bottom - c.Bottom}));
              // One pass per colour puts all strips of a colour in a row, so that AppendFill can
              // join them. Taking both colours ring by ring would break the run at each change.
              for (int pass = 0; pass < 2; ++pass) {
                for (std::int64_t k = skip; k < r.Width; ++k) {
                  const TRect ring{r.Rect.Left + k, r.Rect.Top + k, r.Rect.Right - k,
                                   r.Rect.Bottom - k};
                  // Rings only shrink inwards, so once one is empty or misses the clip, the later
                  // ones do too.
                  if (Empty(ring) || Empty(Intersection(ring, c))) break;
                  const std::int64_t lx = ring.Left, t = ring.Top, rx = ring.Right - 1,
                                     b = ring.Bottom - 1;
                  if (pass == 0) {
                    // These strips stop before the last column and row: the top right and bottom
                    // left corner pixels belong to the BottomRight colour.
                    AddFill(canvas, r.TopLeft, {lx, t, rx, t + 1});
                    AddFill(canvas, r.TopLeft, {lx, t, lx + 1, b});
                  } else {
                    AddFill(canvas, r.BottomRight, {rx, t, rx + 1, b + 1});
                    AddFill(canvas, r.BottomRight, {lx, b, rx + 1, b + 1});
                  }
                }
              }
            } else if constexpr (std::is_same_v<R, TTextRecord>) {
              AddText(r, canvas);
            }
          }
        },
        record);
  }
  // A replay has filled FOps already. The other kinds need the whole pass first, since a later
  // rectangle can hide an earlier one.
  if (FKind != TFloorKind::Replay) EmitPicture();
}

// FOps only borrows its layouts and fonts; the references released here are held by FLayouts,
// FFonts and FContexts. A text copied or merged into another call therefore takes no reference of
// its own.
TCairoFloor::~TCairoFloor() {
  for (cairo_scaled_font_t* font : FFonts) cairo_scaled_font_destroy(font);
  for (PangoLayout* layout : FLayouts) g_object_unref(layout);
  for (auto& [resolution, context] : FContexts) g_object_unref(context);
}

void TCairoFloor::AddFill(const TFloorCanvas& canvas, vcl::TColor color, const TRect& rect) {
  if (FKind == TFloorKind::Replay) {
    AppendFill(canvas, color, rect);
    return;
  }
  // Clipping before storing lets the covering test in EmitPicture compare just the visible parts.
  const TRect r = Intersection(rect, canvas.Clip);
  if (Empty(r)) return;
  FPaints.push_back({&canvas, color, r, FPictureTexts.size()});
}

void TCairoFloor::EmitPicture() {
  const auto covers = [](const TRect& outer, const TRect& inner) {
    return outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right &&
           outer.Bottom >= inner.Bottom;
  };
  const auto meet = [](const TRect& a, const TRect& b) { return !Empty(Intersection(a, b)); };
  // A rectangle that a later one wholly covers shows nowhere.
  std::vector<bool> hidden(FPaints.size(), false);
  // Only later rectangles are looked at, so of two equal ones the last stays. A covering rectangle
  // may itself be hidden: whatever covers it covers this one as well.
  for (std::size_t i = 0; i < FPaints.size(); ++i) {
    for (std::size_t j = i + 1; j < FPaints.size() && !hidden[i]; ++j) {
      hidden[i] =
          FPaints[j].Canvas == FPaints[i].Canvas && covers(FPaints[j].Rect, FPaints[i].Rect);
    }
  }
  // The fills of each layer, layer k drawn after the first k texts: a
  // rectangle goes after every text it paints over. Within its layer it joins
  // the last fill of its colour and canvas that no later fill of its layer
  // overlaps it from (so that moving it there changes no pixel), or else
  // starts a fill of its own.
  TFillLayers layers(FPictureTexts.size() + 1);
  for (std::size_t i = 0; i < FPaints.size(); ++i) {
    if (hidden[i]) continue;
    const TPaint& p = FPaints[i];
    std::size_t layer = 0;
    // The last text that the rectangle touches decides. With two texts before it, of which it
    // touches only the first, it gets layer 1 and is drawn before the second text.
    for (std::size_t t = 0; t < p.TextsBefore; ++t)
      if (FTextReach[t].first == p.Canvas && meet(FTextReach[t].second, p.Rect)) layer = t + 1;
    std::vector<TFillGroup>& groups = layers[layer];
    std::size_t join = groups.size();
    // Searched from the newest group back. The colour is compared before the overlap, as painting
    // over the same colour changes nothing. With a white group and then a black one, a white
    // rectangle that touches the black one stops there and starts a new group; one that does not
    // touch it joins the first white group.
    for (std::size_t g = groups.size(); g-- > 0;) {
      if (groups[g].Canvas == p.Canvas && groups[g].Color == p.Color) {
        join = g;
        break;
      }
      if (groups[g].Canvas != p.Canvas) continue;
      const bool blocked = std::any_of(groups[g].Rects.begin(), groups[g].Rects.end(),
                                       [&](const TRect& r) { return meet(r, p.Rect); });
      if (blocked) break;
    }
    if (join == groups.size()) groups.push_back({p.Canvas, p.Color, {}});
    groups[join].Rects.push_back(p.Rect);
  }
  if (FKind == TFloorKind::Glyphs) {
    EmitGlyphPicture(layers);
    return;
  }
  // There is one more layer than there are texts; the last holds the fills drawn over the final
  // text.
  for (std::size_t k = 0; k < layers.size(); ++k) {
    EmitFills(layers[k]);
    if (k < FPictureTexts.size()) FOps.emplace_back(FPictureTexts[k]);
  }
}

void TCairoFloor::EmitFills(const std::vector<TFillGroup>& groups) {
  // One fill for a group where fills are gathered (no two groups in a row
  // share a colour), one per rectangle where they are not.
  for (const TFillGroup& group : groups)
    for (const TRect& r : group.Rects) AppendFill(*group.Canvas, group.Color, r);
}

void TCairoFloor::EmitGlyphPicture(const TFillLayers& layers) {
  const auto meet = [](const TRect& a, const TRect& b) { return !Empty(Intersection(a, b)); };
  const std::size_t texts = FPictureTexts.size();
  std::size_t k = 0;
  // Here k is the first text of a call and next the first text left out of it. If texts 0 and 1
  // share a call and text 2 does not, the order is layer 0, texts 0 and 1, layer 1, layer 2, text
  // 2, layer 3.
  while (k < texts) {
    EmitFills(layers[k]);
    TShownText call = FPictureTexts[k];
    std::size_t next = k + 1;
    if (call.Font) {
      // Texts join the call while they touch none of its texts, and no fill
      // of the layers they pass (drawn after the call, over the texts before
      // them) paints over them.
      const TFloorCanvas* canvas = FTextReach[k].first;
      for (; next < texts; ++next) {
        const TShownText& t = FPictureTexts[next];
        const TRect& reach = FTextReach[next].second;
        // Fonts are compared by pointer. A text without a placed font ends the run and is shown by
        // itself as a layout.
        if (!t.Font || t.Font != call.Font || t.Cr != call.Cr || !(t.Color == call.Color) ||
            FTextReach[next].first != canvas)
          break;
        bool apart = true;
        for (std::size_t j = k; j < next && apart; ++j) apart = !meet(FTextReach[j].second, reach);
        // Layer next is included: it belongs before text next, but would come after the call if
        // that text joined. For k = 0 and next = 2, layers 1 and 2 are checked.
        for (std::size_t l = k + 1; l <= next && apart; ++l) {
          for (const TFillGroup& g : layers[l])
            for (const TRect& r : g.Rects) apart = apart && !(g.Canvas == canvas && meet(r, reach));
        }
        if (!apart) break;
        call.Glyphs.insert(call.Glyphs.end(), t.Glyphs.begin(), t.Glyphs.end());
      }
    }
    FOps.emplace_back(std::move(call));
    // The layers passed over are drawn now. Layer next is left to the following round, or to the
    // call after the loop.
    for (std::size_t l = k + 1; l < next; ++l) EmitFills(layers[l]);
    k = next;
  }
  EmitFills(layers[texts]);
}

bool TCairoFloor::PlaceGlyphs(TShownText& shown) {
  // Draw shows glyphs without any stretching, so a text whose two resolutions differ has to stay a
  // layout.
  if (shown.Aspect != 1.0) return false;
  const std::unique_ptr<vcl::cairo::TGlyphLine> line = vcl::cairo::TGlyphLine::Of(shown.Layout);
  if (!line) return false;
  // Where Pango's renderer starts: the current point, as Cairo keeps it (in
  // 1/256 pixel).
  line->Place(std::nearbyint(shown.X * 256) / 256, std::nearbyint(shown.Y * 256) / 256,
              shown.Glyphs);
  // Held by the floor: the line that gives it is gone at the end of this call.
  shown.Font = cairo_scaled_font_reference(line->Font());
  return true;
}

void TCairoFloor::AppendFill(const TFloorCanvas& canvas, vcl::TColor color, const TRect& rect) {
  const TRect r = Intersection(rect, canvas.Clip);
  if (Empty(r)) return;
  const TColorRGB rgb{vcl::GetRValue(color) / 255.0, vcl::GetGValue(color) / 255.0,
                      vcl::GetBValue(color) / 255.0};
  // Only the very last operation can take the rectangle, so a text or another colour in between
  // starts a new fill and the drawing order is kept.
  if (canvas.GatherFills && !FOps.empty()) {
    if (auto* last = std::get_if<TFill>(&FOps.back());
        last && last->Cr == canvas.Cr && last->Color == rgb) {
      last->Rects.push_back(r);
      return;
    }
  }
  FOps.emplace_back(TFill{canvas.Cr, rgb, {r}});
}

PangoContext* TCairoFloor::ContextFor(int dpiX, int dpiY) {
  // The lookup inserts a null pointer for a new pair of resolutions, which is the sign to create
  // the context. Texts of the same resolutions then share it.
  auto& context = FContexts[{dpiX, dpiY}];
  if (!context) {
    // The same font options as the backend's text: whole-pixel advances, grey antialiasing.
    context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Text is shaped at the vertical resolution alone; the horizontal one enters later as the
    // aspect.
    pango_cairo_context_set_resolution(context, dpiY);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
  }
  return context;
}

void TCairoFloor::AddText(const TTextRecord& text, const TFloorCanvas& canvas) {
  PangoContext* context = ContextFor(canvas.DpiX, canvas.DpiY);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, text.Font.empty() ? "sans-serif" : text.Font.c_str());
  // The size is in points and its sign is dropped: both 8 and -8 give 8 × PANGO_SCALE. The
  // context's resolution turns points into pixels.
  pango_font_description_set_size(desc, std::abs(text.Size) * PANGO_SCALE);

  // The line of the font alone gives the cell's height and baseline.
  PangoLayout* empty = pango_layout_new(context);
  pango_layout_set_font_description(empty, desc);
  PangoRectangle fontLogical;
  pango_layout_get_extents(empty, nullptr, &fontLogical);
  // Top is rounded down and bottom up, so the cell is whole pixels high: a line from 0 to 15.4
  // gives 16. It depends on the font and not on the characters of the text.
  const double fontTop = std::floor(fontLogical.y / double(PANGO_SCALE));
  const double fontHeight =
      std::ceil((fontLogical.y + fontLogical.height) / double(PANGO_SCALE)) - fontTop;
  const double fontBaseline = pango_layout_get_baseline(empty) / double(PANGO_SCALE) - fontTop;
  g_object_unref(empty);

  PangoLayout* layout = pango_layout_new(context);
  // Handed to FLayouts at once, so the destructor releases it even when the text turns out to lie
  // outside the clip.
  FLayouts.push_back(layout);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, text.Text.data(), static_cast<int>(text.Text.size()));
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const double aspect = static_cast<double>(canvas.DpiX) / canvas.DpiY;
  const double left = std::floor(logical.x / double(PANGO_SCALE) * aspect);
  const double right = std::ceil((logical.x + logical.width) / double(PANGO_SCALE) * aspect);
  const auto width = static_cast<std::int64_t>(right - left);
  const auto height = static_cast<std::int64_t>(fontHeight);

  const TRect cell{text.At.X, text.At.Y, text.At.X + width, text.At.Y + height};
  // Added before the text enters FPictureTexts, so TextsBefore does not count this text and the
  // background stays under it.
  if (text.Background) AddFill(canvas, *text.Background, cell);
  // A rough bound for ink that leaves the cell, one cell height on each side: a cell of 40 × 16
  // pixels at 0, 0 reaches from -16, -16 to 56, 32. A text whose bound misses the clip is dropped.
  const TRect reach{cell.Left - height, cell.Top - height, cell.Right + height,
                    cell.Bottom + height};
  if (text.Text.empty() || Empty(Intersection(reach, canvas.Clip))) return;
  const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  // X puts the left edge of the cell at At.X. Y lines up the baselines: if the font's own baseline
  // is 12 and that of this layout 14, because another font supplied some glyphs, the layout moves
  // up by 2.
  TShownText shown{canvas.Cr,
                   {vcl::GetRValue(text.Color) / 255.0, vcl::GetGValue(text.Color) / 255.0,
                    vcl::GetBValue(text.Color) / 255.0},
                   layout,
                   static_cast<double>(text.At.X) - left,
                   static_cast<double>(text.At.Y) + fontBaseline - baseline,
                   aspect,
                   nullptr,
                   {}};
  if (FKind == TFloorKind::Replay) {
    FOps.emplace_back(shown);
    return;
  }
  // FPictureTexts and FTextReach share their indices, so a text added here must also get its entry
  // at the end of this method.
  FPictureTexts.push_back(shown);
  if (FKind == TFloorKind::Glyphs && canvas.GatherFills) {
    TShownText& placed = FPictureTexts.back();
    if (PlaceGlyphs(placed)) {
      FFonts.push_back(placed.Font);
    } else {
      placed.Font = nullptr;
      placed.Glyphs.clear();
    }
  }
  // What the glyphs can touch: their ink, rounded out, and a pixel more on
  // every side for their smoothed edges.
  const double scale = PANGO_SCALE;
  const TRect inkPixels{
      static_cast<std::int64_t>(std::floor(shown.X + ink.x / scale * aspect)) - 1,
      static_cast<std::int64_t>(std::floor(shown.Y + ink.y / scale)) - 1,
      static_cast<std::int64_t>(std::ceil(shown.X + (ink.x + ink.width) / scale * aspect)) + 1,
      static_cast<std::int64_t>(std::ceil(shown.Y + (ink.y + ink.height) / scale)) + 1};
  FTextReach.emplace_back(&canvas, Intersection(inkPixels, canvas.Clip));
}

void TCairoFloor::Draw() const {
  for (const auto& op : FOps) {
    if (const TFill* fill = std::get_if<TFill>(&op)) {
      SetSource(fill->Cr, fill->Color.R, fill->Color.G, fill->Color.B);
      // The rectangles form one path and are filled once. They all run in the same direction, so
      // where they overlap Cairo's default winding rule still fills them.
      for (const TRect& r : fill->Rects)
        cairo_rectangle(fill->Cr, static_cast<double>(r.Left), static_cast<double>(r.Top),
                        static_cast<double>(r.Right - r.Left),
                        static_cast<double>(r.Bottom - r.Top));
      cairo_fill(fill->Cr);
    } else {
      const TShownText& text = std::get<TShownText>(op);
      SetSource(text.Cr, text.Color.R, text.Color.G, text.Color.B);
      if (text.Font) {
        cairo_set_scaled_font(text.Cr, text.Font);
        cairo_show_glyphs(text.Cr, text.Glyphs.data(), static_cast<int>(text.Glyphs.size()));
      } else if (text.Aspect == 1.0) {
        cairo_move_to(text.Cr, text.X, text.Y);
        pango_cairo_show_layout(text.Cr, text.Layout);
      } else {
        // Stretched across to the horizontal resolution, as the backend shows such text.
        cairo_save(text.Cr);
        // The shift comes before the stretch so that X itself is not stretched: at X 100 and
        // aspect 2 the text would otherwise start at 200. Restoring keeps the stretch away from
        // the next operation.
        cairo_translate(text.Cr, text.X, 0);
        cairo_scale(text.Cr, text.Aspect, 1.0);
        cairo_move_to(text.Cr, 0, text.Y);
        pango_cairo_show_layout(text.Cr, text.Layout);
        cairo_restore(text.Cr);
      }
    }
  }
}

std::size_t TCairoFloor::Fills() const {
  // Index 0 is TFill, the first alternative of the variant; changing the order of its types would
  // change this count.
  return static_cast<std::size_t>(
      std::count_if(FOps.begin(), FOps.end(), [](const auto& op) { return op.index() == 0; }));
}

// Counts calls, not texts of the pass: texts merged into one glyph call count once.
std::size_t TCairoFloor::Texts() const {
  return FOps.size() - Fills();
}

std::size_t DifferingPixels(cairo_surface_t* a, cairo_surface_t* b) {
  // Cairo may still hold drawing back, so both surfaces are flushed before their pixels are read.
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a);
  const int h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b) ||
      cairo_image_surface_get_format(a) != cairo_image_surface_get_format(b))
    return static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0));
  const int strideA = cairo_image_surface_get_stride(a);
  const int strideB = cairo_image_surface_get_stride(b);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  std::size_t differing = 0;
  for (int y = 0; y < h; ++y) {
    // The stride is in bytes and may exceed the width, so the row is found on byte pointers and
    // then read as 32-bit pixels. The images must be in a format of 32 bits per pixel.
    const auto* rowA = reinterpret_cast<const std::uint32_t*>(pa + y * strideA);
    const auto* rowB = reinterpret_cast<const std::uint32_t*>(pb + y * strideB);
    // RGB24 leaves the top byte of each pixel undefined.
    for (int x = 0; x < w; ++x) differing += (rowA[x] & 0xFFFFFFu) != (rowB[x] & 0xFFFFFFu);
  }
  return differing;
}

}  // namespace vkbench
