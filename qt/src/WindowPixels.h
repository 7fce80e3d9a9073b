// The pixels of the image a widget's paint goes to, written without a
// QPainter: a marker move repaints two one-pixel columns, and a painter's
// setup and its clipped span filling cost more than the pixels themselves.
//
// Only where that image is a plain 32-bit RGB image whose device pixels are
// the picture's own (the window's backing store on a raster platform, at the
// whole device scale the picture is drawn at); elsewhere (a grab into a
// pixmap, a shared painter, another format or a fractional ratio) Of() gives
// none and the paint goes through a QPainter, which writes the same pixels.
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

namespace vkrulers::qt::detail {

class TWindowPixels {
 public:
  // `device` and `offset`: the paint's device and the widget's redirection
  // offset as QWidget::redirected gives them; `scale` device pixels per
  // widget pixel; `size` the widget's.
  static std::optional<TWindowPixels> Of(QPaintDevice* device, QPoint offset, int scale,
                                         QSize size);

  // Copies `rect` (widget pixels) of `picture` (drawn at the scale, opaque
  // RGB32) to its place.
  void Copy(const QImage& picture, const QRect& rect);
  // Fills `rect` (widget pixels) with an opaque colour.
  void Fill(const QRect& rect, QRgb colour);

 private:
  // `rect` in widget pixels, kept inside the widget, as device pixels
  // inside the image; empty where nothing of it is.
  QRect DeviceRect(const QRect& rect) const;

  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRect Bounds;   // the image's, in device pixels
  QPoint Origin;  // the widget's top left, in device pixels
  int Scale = 1;
  QSize Size;
};

}  // namespace vkrulers::qt::detail
