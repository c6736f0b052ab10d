// canvas_snapshot.cpp — canvas pixels copied into the window's picture in the canvas's own
// layout (24 bits: blue, green, red; 8 bits: palette indices), so that the interpreter only
// copies rows and the main thread converts them while it paints.
#include "platform/qt/canvas_snapshot.h"

#include <algorithm>
#include <cstring>

namespace telun::platform {
namespace {

QImage::Format format_of(int bits_per_pixel) {
  return bits_per_pixel == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
}

// The palette of an indexed picture, set again only when it changed.
void take_palette(const CanvasView& v, QImage& image) {
  const int count = v.bits_per_pixel == 4 ? 16 : 256;
  QList<QRgb> table(count);
  for (int i = 0; i < count; ++i) table[i] = 0xFF000000u | v.palette[i];
  if (image.colorTable() != table) image.setColorTable(table);
}

}  // namespace

QRect copy_canvas(const CanvasView& v, const PixelRect& r, QImage& image) {
  QRect changed(r.x, r.y, r.width, r.height);
  const QImage::Format format = format_of(v.bits_per_pixel);
  if (image.width() != v.width || image.height() != v.height || image.format() != format) {
    image = QImage(std::max(1, v.width), std::max(1, v.height), format);
    if (format == QImage::Format_Indexed8) image.setColorCount(256);
    image.fill(0);
    changed = QRect(0, 0, v.width, v.height);
  }
  if (format == QImage::Format_Indexed8 && v.palette) take_palette(v, image);
  changed &= QRect(0, 0, v.width, v.height);
  if (!v.pixels || changed.isEmpty()) return {};
  const int x0 = changed.left(), x1 = changed.right() + 1;
  for (int y = changed.top(); y <= changed.bottom(); ++y) {
    const std::uint8_t* row = v.pixels + static_cast<std::size_t>(v.bottom_up ? v.height - 1 - y : y) * v.stride;
    std::uint8_t* out = image.scanLine(y);
    switch (v.bits_per_pixel) {
      case 24:
        std::memcpy(out + 3 * x0, row + 3 * x0, static_cast<std::size_t>(x1 - x0) * 3);
        break;
      case 8:
        std::memcpy(out + x0, row + x0, static_cast<std::size_t>(x1 - x0));
        break;
      default:  // 4 bits: the left pixel in the high nibble
        for (int x = x0; x < x1; ++x) out[x] = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    }
  }
  return changed;
}

}  // namespace telun::platform
