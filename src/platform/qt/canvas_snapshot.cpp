// canvas_snapshot.cpp — canvas pixels of 4, 8 and 24 bits copied into a 32-bit picture.
#include "platform/qt/canvas_snapshot.h"

#include <algorithm>

namespace telun::platform {

QRect copy_canvas(const CanvasView& v, const PixelRect& r, QImage& image) {
  QRect changed(r.x, r.y, r.width, r.height);
  if (image.width() != v.width || image.height() != v.height) {
    image = QImage(std::max(1, v.width), std::max(1, v.height), QImage::Format_RGB32);
    image.fill(Qt::black);
    changed = QRect(0, 0, v.width, v.height);
  }
  changed &= QRect(0, 0, v.width, v.height);
  if (!v.pixels || changed.isEmpty()) return {};
  const int x0 = changed.left(), x1 = changed.right() + 1;
  for (int y = changed.top(); y <= changed.bottom(); ++y) {
    const std::uint8_t* row = v.pixels + static_cast<std::size_t>(v.bottom_up ? v.height - 1 - y : y) * v.stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    switch (v.bits_per_pixel) {
      case 24:
        for (int x = x0; x < x1; ++x) {
          const std::uint8_t* p = row + 3 * x;  // blue, green, red
          out[x] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
        }
        break;
      case 8:
        for (int x = x0; x < x1; ++x) out[x] = 0xFF000000u | v.palette[row[x]];
        break;
      default:  // 4 bits: the left pixel in the high nibble
        for (int x = x0; x < x1; ++x) {
          const int index = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
          out[x] = 0xFF000000u | v.palette[index];
        }
    }
  }
  return changed;
}

}  // namespace telun::platform
