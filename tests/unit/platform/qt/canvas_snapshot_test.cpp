// canvas_snapshot_test.cpp — canvas pixels of every depth copied into the window's picture.
#include "platform/qt/canvas_snapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace telun::platform {
namespace {

// A 4 × 2 canvas, bottom row first, whose top-left pixel is palette entry / colour 1 and the
// rest entry 2; the palette maps 1 to red and 2 to blue.
struct Depth {
  int bits;
  std::vector<std::uint8_t> pixels;
  int stride;
};

TEST(CanvasSnapshot, CopiesEveryDepthTopRowFirst) {
  std::uint32_t palette[256] = {};
  palette[1] = 0xFF0000, palette[2] = 0x0000FF;
  const Depth depths[] = {
      {4, {0x22, 0x22, 0x12, 0x22}, 2},
      {8, {2, 2, 2, 2, 1, 2, 2, 2}, 4},
      {24, {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, 12},
  };
  for (const Depth& d : depths) {
    CanvasView view;
    view.pixels = d.pixels.data();
    view.width = 4, view.height = 2, view.stride = d.stride, view.bits_per_pixel = d.bits;
    view.palette = palette, view.bottom_up = true;
    QImage image;
    const QRect changed = copy_canvas(view, {1, 0, 1, 1}, image);
    EXPECT_EQ(changed, QRect(0, 0, 4, 2)) << d.bits;  // a new picture takes everything
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u) << d.bits;
    EXPECT_EQ(image.pixel(1, 0), 0xFF0000FFu) << d.bits;
    EXPECT_EQ(image.pixel(3, 1), 0xFF0000FFu) << d.bits;
    EXPECT_EQ(copy_canvas(view, {3, 1, 5, 5}, image), QRect(3, 1, 1, 1)) << d.bits;  // clipped
  }
}

}  // namespace
}  // namespace telun::platform
