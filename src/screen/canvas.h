// canvas.h — the pixel canvas: a bottom-up device-independent bitmap of 4, 8 or 24 bits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "screen/colors.h"

namespace telun::screen {

inline constexpr int kBitmapInfoHeaderSize = 40;
inline constexpr int kLogicalPaletteEntries = 236;

class Canvas {
 public:
  // A canvas of width (rounded up to 8 pixels) by height, with spare_rows more rows
  // allocated below it. bits_per_pixel: 4, 8 or 24 (any depth above 8 counts as 24).
  void create(int width, int height, int bits_per_pixel, int spare_rows);
  bool empty() const { return width_ == 0; }

  int width() const { return width_; }
  int height() const { return height_; }
  int bits_per_pixel() const { return bpp_; }
  int stride() const { return stride_; }
  int color_count() const { return bpp_ == 24 ? 0 : bpp_ == 4 ? 16 : 256; }

  // The whole bitmap: information header, colour table, pixels.
  const std::vector<std::uint8_t>& dib() const { return dib_; }
  // Row y counted from the top of the picture.
  std::uint8_t* row(int y) { return pixels_ + static_cast<std::size_t>(height_ - 1 - y) * stride_; }
  const std::uint8_t* row(int y) const { return pixels_ + static_cast<std::size_t>(height_ - 1 - y) * stride_; }

  // Rebuilds the colour table (and the hosts' palette) from the colour sets.
  void set_colors(const ColorSets& colors);
  // The value a pixel of this colour holds: palette index (4, 8 bits) or 0xRRGGBB (24 bits).
  std::uint32_t pixel_value(int palette_index, const Rgb& rgb) const;
  std::uint32_t pixel(int x, int y) const;
  // The colour of a pixel.
  Rgb rgb_at(int x, int y) const;

  void fill(int x, int y, int w, int h, std::uint32_t value);
  void set_pixel(int x, int y, std::uint32_t value);
  // Moves a rectangle by dy rows (negative: up); the rows left behind keep their pixels.
  void move_rows(int x, int y, int w, int h, int dy);
  // Copies a rectangle out and back, byte for byte.
  std::vector<std::uint8_t> save(int x, int y, int w, int h) const;
  void restore(int x, int y, int w, int h, const std::vector<std::uint8_t>& saved);

  // The 236 entries of the logical palette of 8-bit canvases: the colour table without
  // entries 16 and 31.
  std::array<Rgb, kLogicalPaletteEntries> logical_palette() const;

  platform::CanvasView view() const;

 private:
  // Clips a rectangle to the canvas; false when nothing is left.
  bool clip(int& x, int& y, int& w, int& h) const;
  int byte_span(int x, int w, int& first) const;

  int width_ = 0, height_ = 0, bpp_ = 24, stride_ = 0;
  std::vector<std::uint8_t> dib_;
  std::uint8_t* pixels_ = nullptr;
  std::array<std::uint32_t, 256> host_palette_{};
  std::array<Rgb, 256> table_{};
};

}  // namespace telun::screen
