// canvas.cpp — pixel access, fills, moves and save-under of the canvas bitmap.
#include "screen/canvas.h"

#include <algorithm>
#include <cstring>

namespace telun::screen {
namespace {
// Keeps one bitmap in memory as a ready-made DIB (header, colour table, pixels) and draws into it.
// create sizes the buffer and sets pixels_ into it, so it has to come before any drawing;
// pixel_value turns a colour into the stored value that fill and set_pixel take. Rectangles go
// through clip first, and byte_span turns their columns into bytes for the row copies of
// move_rows, save and restore. view hands out the same memory without copying the pixels.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) { p[0] = v & 0xFF, p[1] = v >> 8; }
}  // namespace

void Canvas::create(int width, int height, int bits_per_pixel, int spare_rows) {
  bpp_ = bits_per_pixel <= 4 ? 4 : bits_per_pixel <= 8 ? 8 : 24;
  // Rounding up to 8 pixels, 81 becoming 88, makes the stride a multiple of 4 at each depth, as
  // DIB rows need, so no padding has to be computed.
  width_ = (std::max(width, 8) + 7) / 8 * 8;
  height_ = std::max(height, 1);
  stride_ = bpp_ == 4 ? width_ / 2 : width_ * (bpp_ / 8);
  const std::size_t table_bytes = static_cast<std::size_t>(color_count()) * 4;
  const std::size_t offset = kBitmapInfoHeaderSize + table_bytes;
  dib_.assign(offset + static_cast<std::size_t>(stride_) * (height_ + std::max(spare_rows, 0)), 0);
  std::uint8_t* h = dib_.data();
  put32(h, kBitmapInfoHeaderSize);
  put32(h + 4, static_cast<std::uint32_t>(width_));
  put32(h + 8, static_cast<std::uint32_t>(height_));  // positive: bottom-up
  put16(h + 12, 1);
  put16(h + 14, static_cast<std::uint16_t>(bpp_));
  put32(h + 20, static_cast<std::uint32_t>(stride_ * height_));
  put32(h + 32, static_cast<std::uint32_t>(color_count()));
  // The spare rows sit below the picture, which bottom-up means first in memory.
  pixels_ = dib_.data() + offset + static_cast<std::size_t>(stride_) * std::max(spare_rows, 0);
  // Comes last because it writes the colour table into the new dib_, with the entry count that
  // bpp_ gives.
  set_colors(colors());
}

void Canvas::set_colors(const ColorSets& colors) {
  table_.fill({});
  for (int i = 0; i < 16; ++i) table_[i] = colors.table[i];
  for (int i = 0; i < 256; ++i)
    host_palette_[i] = static_cast<std::uint32_t>(table_[i].r) << 16 | table_[i].g << 8 | table_[i].b;
  // Before create there is no bitmap to hold a colour table, but table_ and host_palette_ are
  // already set.
  if (dib_.empty()) return;
  for (int i = 0; i < color_count(); ++i) {
    std::uint8_t* e = dib_.data() + kBitmapInfoHeaderSize + 4 * i;
    e[0] = table_[i].b, e[1] = table_[i].g, e[2] = table_[i].r, e[3] = 0;
  }
}

std::uint32_t Canvas::pixel_value(int index, const Rgb& rgb) const {
  if (bpp_ == 24) return static_cast<std::uint32_t>(rgb.r) << 16 | rgb.g << 8 | rgb.b;
  // The mask keeps the value inside the pixel: at 4 bits index 18 becomes 2. A negative index
  // falls through to the nearest of the first 16 colours, the lower index winning a tie.
  if (index >= 0) return static_cast<std::uint32_t>(index & (bpp_ == 4 ? 0x0F : 0xFF));
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    const long dr = table_[i].r - rgb.r, dg = table_[i].g - rgb.g, db = table_[i].b - rgb.b;
    const long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
  }
  return static_cast<std::uint32_t>(best);
}

// Changes the caller's values: x = -3, w = 10 becomes x = 0, w = 7. A rectangle wholly outside
// ends with w or h at or below 0.
bool Canvas::clip(int& x, int& y, int& w, int& h) const {
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  w = std::min(w, width_ - x);
  h = std::min(h, height_ - y);
  return w > 0 && h > 0;
}

void Canvas::set_pixel(int x, int y, std::uint32_t v) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* r = row(y);
  switch (bpp_) {
    case 24: r[3 * x] = v & 0xFF, r[3 * x + 1] = (v >> 8) & 0xFF, r[3 * x + 2] = (v >> 16) & 0xFF; break;
    case 8: r[x] = static_cast<std::uint8_t>(v); break;
    default: {
      std::uint8_t& b = r[x / 2];
      // Two pixels share a byte, the left one in the high nibble: x = 5 is the low nibble of byte
      // 2, and the other half is kept.
      b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (v & 0x0F))
                  : static_cast<std::uint8_t>((b & 0x0F) | (v & 0x0F) << 4);
    }
  }
}

std::uint32_t Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* r = row(y);
  switch (bpp_) {
    case 24: return static_cast<std::uint32_t>(r[3 * x + 2]) << 16 | r[3 * x + 1] << 8 | r[3 * x];
    case 8: return r[x];
    default: return (x & 1) ? r[x / 2] & 0x0F : r[x / 2] >> 4;
  }
}

Rgb Canvas::rgb_at(int x, int y) const {
  const std::uint32_t v = pixel(x, y);
  if (bpp_ == 24) return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  return table_[v & 0xFF];
}

void Canvas::fill(int x, int y, int w, int h, std::uint32_t v) {
  if (!clip(x, y, w, h)) return;
  for (int yy = y; yy < y + h; ++yy) {
    std::uint8_t* r = row(yy);
    if (bpp_ == 8) {
      std::memset(r + x, static_cast<int>(v), w);
    } else if (bpp_ == 24) {
      std::uint8_t* p = r + 3 * x;
      for (int i = 0; i < w; ++i, p += 3) p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF, p[2] = (v >> 16) & 0xFF;
    } else {
      // Goes pixel by pixel, so that a neighbour sharing the first or last byte keeps its nibble.
      for (int xx = x; xx < x + w; ++xx) set_pixel(xx, yy, v);
    }
  }
}

// At 4 bits the span is widened to whole bytes: x = 3, w = 4 gives first = 1 and 3 bytes, so
// pixels 2 and 7 come along.
int Canvas::byte_span(int x, int w, int& first) const {
  if (bpp_ == 4) {
    first = x / 2;
    return (x + w + 1) / 2 - first;
  }
  first = x * (bpp_ / 8);
  return w * (bpp_ / 8);
}

void Canvas::move_rows(int x, int y, int w, int h, int dy) {
  if (!clip(x, y, w, h) || dy == 0 || std::abs(dy) >= h) return;
  int first;
  const int bytes = byte_span(x, w, first);
  // The copy order keeps a row from being overwritten before it has been read. With y = 0, h = 10
  // and dy = -2, rows 2 to 9 land on 0 to 7, starting from the top; a downward move starts from
  // the bottom.
  if (dy < 0) {
    for (int yy = y - dy; yy < y + h; ++yy) std::memmove(row(yy + dy) + first, row(yy) + first, bytes);
  } else {
    for (int yy = y + h - 1 - dy; yy >= y; --yy) std::memmove(row(yy + dy) + first, row(yy) + first, bytes);
  }
}

std::vector<std::uint8_t> Canvas::save(int x, int y, int w, int h) const {
  std::vector<std::uint8_t> out;
  if (!clip(x, y, w, h)) return out;
  int first;
  const int bytes = byte_span(x, w, first);
  out.resize(static_cast<std::size_t>(bytes) * h);
  for (int i = 0; i < h; ++i) std::memcpy(out.data() + static_cast<std::size_t>(i) * bytes, row(y + i) + first, bytes);
  return out;
}

void Canvas::restore(int x, int y, int w, int h, const std::vector<std::uint8_t>& saved) {
  if (!clip(x, y, w, h)) return;
  int first;
  const int bytes = byte_span(x, w, first);
  // The size is the only check, so the rectangle and the depth must be those save was called with.
  if (saved.size() < static_cast<std::size_t>(bytes) * h) return;
  for (int i = 0; i < h; ++i) std::memcpy(row(y + i) + first, saved.data() + static_cast<std::size_t>(i) * bytes, bytes);
}

std::array<Rgb, kLogicalPaletteEntries> Canvas::logical_palette() const {
  std::array<Rgb, kLogicalPaletteEntries> out{};
  int n = 0;
  // Stops at 236 entries: entry 17 becomes 16, 32 becomes 30, and the last one taken is 237.
  for (int i = 0; i < 256 && n < kLogicalPaletteEntries; ++i)
    if (i != 16 && i != 31) out[n++] = table_[i];
  return out;
}

// Points into the canvas, so a view must be taken again after create.
platform::CanvasView Canvas::view() const {
  platform::CanvasView v;
  v.pixels = pixels_;
  v.width = width_;
  v.height = height_;
  v.stride = stride_;
  v.bits_per_pixel = bpp_;
  v.palette = host_palette_.data();
  v.bottom_up = true;
  return v;
}

}  // namespace telun::screen
