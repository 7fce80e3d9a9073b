#include "WindowPixels.h"

#include <algorithm>
#include <cstring>

namespace vkrulers::qt::detail {

namespace {

// A row of the picture, its unused byte made the alpha of an opaque pixel;
// four pixels at a time where the row is long (a whole repaint).
void CopyOpaque(QRgb* to, const QRgb* from, int count) {
  using TQuad = std::uint32_t __attribute__((vector_size(16)));
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    TQuad quad;
    std::memcpy(&quad, from + x, sizeof quad);
    quad |= 0xff000000u;
    std::memcpy(to + x, &quad, sizeof quad);
  }
  for (; x < count; ++x) to[x] = from[x] | 0xff000000u;
}

}  // namespace

std::optional<TWindowPixels> TWindowPixels::Of(QPaintDevice* device, QPoint offset, int scale,
                                               QSize size) {
  if (!device || device->devType() != QInternal::Image || scale < 1) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      break;
    default:
      return std::nullopt;
  }
  // Shared pixels would be copied by the first write, and the window would
  // not see it.
  if (image->isNull() || !image->isDetached() || image->devicePixelRatio() != scale)
    return std::nullopt;
  TWindowPixels pixels;
  pixels.Bits = image->bits();
  pixels.Stride = image->bytesPerLine();
  pixels.Bounds = image->rect();
  // The widget paints at minus its redirection offset on the device.
  pixels.Origin = -offset * scale;
  pixels.Scale = scale;
  pixels.Size = size;
  return pixels;
}

QRect TWindowPixels::DeviceRect(const QRect& rect) const {
  const QRect inside = rect & QRect(QPoint(0, 0), Size);
  if (inside.isEmpty()) return {};
  const QRect device(Origin + inside.topLeft() * Scale, inside.size() * Scale);
  return device & Bounds;
}

void TWindowPixels::Copy(const QImage& picture, const QRect& rect) {
  const QRect to = DeviceRect(rect);
  if (to.isEmpty()) return;
  // The same pixels of the picture, which is at the device's scale.
  const QRect from = QRect(to.topLeft() - Origin, to.size()) & picture.rect();
  if (from.isEmpty()) return;
  const QPoint at = from.topLeft() + Origin;
  uchar* out = Bits + at.y() * Stride + at.x() * qsizetype{4};
  const qsizetype inStride = picture.bytesPerLine();
  const uchar* in = picture.constBits() + from.y() * inStride + from.x() * qsizetype{4};
  if (from.width() == 1) {
    // A marker's column: a pixel a row.
    for (int y = 0; y < from.height(); ++y, out += Stride, in += inStride)
      *reinterpret_cast<QRgb*>(out) = *reinterpret_cast<const QRgb*>(in) | 0xff000000u;
    return;
  }
  for (int y = 0; y < from.height(); ++y, out += Stride, in += inStride)
    CopyOpaque(reinterpret_cast<QRgb*>(out), reinterpret_cast<const QRgb*>(in), from.width());
}

void TWindowPixels::Fill(const QRect& rect, QRgb colour) {
  const QRect to = DeviceRect(rect);
  if (to.isEmpty()) return;
  const QRgb opaque = colour | 0xff000000u;
  uchar* out = Bits + to.y() * Stride + to.x() * qsizetype{4};
  for (int y = 0; y < to.height(); ++y, out += Stride)
    std::fill_n(reinterpret_cast<QRgb*>(out), to.width(), opaque);
}

}  // namespace vkrulers::qt::detail
