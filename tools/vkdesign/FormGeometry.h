// Rectangles on the form: where a control is, where two areas meet, and the
// same rectangle for GTK's snapshot.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "vcl/Control.h"

namespace vkdesign {

inline bool Empty(const vcl::TRect& r) {
  return r.Left >= r.Right || r.Top >= r.Bottom;
}

inline bool Intersects(const vcl::TRect& a, const vcl::TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The area both cover; empty when they do not meet.
inline vcl::TRect Intersection(const vcl::TRect& a, const vcl::TRect& b) {
  const vcl::TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                     std::min(a.Bottom, b.Bottom)};
  if (Empty(r)) return {};
  return r;
}

// The least rectangle that holds both.
inline vcl::TRect Enclosing(const vcl::TRect& a, const vcl::TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

inline std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// `r` moved by `by`, within the coordinates a control can have.
inline vcl::TRect Shifted(const vcl::TRect& r, const vcl::TPoint& by) {
  return {ClampToInt32(r.Left + by.X), ClampToInt32(r.Top + by.Y), ClampToInt32(r.Right + by.X),
          ClampToInt32(r.Bottom + by.Y)};
}

// Where `control` is on its form; a negative size counts as none, and a
// control at the far end of the coordinates ends there.
inline vcl::TRect BoundsOf(const vcl::TControl& control) {
  const vcl::TPoint origin = control.WindowOrigin();
  return {origin.X, origin.Y, ClampToInt32(std::int64_t{origin.X} + std::max(control.Width(), 0)),
          ClampToInt32(std::int64_t{origin.Y} + std::max(control.Height(), 0))};
}

inline graphene_rect_t GrapheneRect(double x, double y, double w, double h) {
  graphene_rect_t r;
  graphene_rect_init(&r, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                     static_cast<float>(h));
  return r;
}

inline void AppendFill(GtkSnapshot* snapshot, const GdkRGBA& color, double x, double y, double w,
                       double h) {
  const graphene_rect_t r = GrapheneRect(x, y, w, h);
  gtk_snapshot_append_color(snapshot, &color, &r);
}

}  // namespace vkdesign
