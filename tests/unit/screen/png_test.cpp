// The canvas as PNG: checked by pngcheck and decoded back by pngtopnm when they are there.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "screen/commands.h"
#include "screen/png_writer.h"
#include "screen/screen_dump.h"
#include "screen_fixture.h"

namespace telun::screen {
namespace {

// Writes the canvas as PNG and compares it, pixel by pixel, with what independent tools make of
// the file. pngcheck judges the structure, then pngtopnm turns it into a plain PPM that the test
// can read without a decoder of its own. The helper asks the shell whether a tool is installed, so
// that a machine without them skips the test instead of failing it.
bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

TEST_F(ScreenTest, PngOfTheCanvasPassesPngcheckAndDecodesToTheCanvas) {
  if (!have("pngcheck") || !have("pngtopnm")) GTEST_SKIP() << "pngcheck or netpbm not installed";
  cmd_set_attr(0x1E);
  put(0, 0, "Žluťoučký kůň");
  OknoArgs a;
  a.top = 5, a.left = 5, a.height = 5, a.width = 30, a.attribute = 0x4F, a.flags = 0x10;
  cmd_okno(a);
  const std::string base = ::testing::TempDir() + "screen_png_" + std::to_string(::getpid());
  ASSERT_TRUE(write_png(base + ".png"));
  EXPECT_EQ(std::system(("pngcheck -q " + base + ".png").c_str()), 0);
  ASSERT_EQ(std::system(("pngtopnm " + base + ".png > " + base + ".ppm 2>/dev/null").c_str()), 0);
  std::ifstream in(base + ".ppm", std::ios::binary);
  std::string magic;
  int w, h, max;
  in >> magic >> w >> h >> max;
  // The PPM header ends in a single white-space byte which >> leaves unread; without this the
  // pixels would be shifted by one byte.
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  std::vector<char> pixels(static_cast<std::size_t>(w) * h * 3);
  in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  // Differences are counted, so a wrong picture gives one failure instead of up to 256000.
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb p = screen().canvas.rgb_at(x, y);
      // Three bytes per pixel, rows from the top without padding.
      const char* q = pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      // char may be signed, so each byte is cast before it is compared as a colour value.
      differing += Rgb{static_cast<std::uint8_t>(q[0]), static_cast<std::uint8_t>(q[1]), static_cast<std::uint8_t>(q[2])} != p;
    }
  EXPECT_EQ(differing, 0);
  std::filesystem::remove(base + ".png");
  std::filesystem::remove(base + ".ppm");
}

}  // namespace
}  // namespace telun::screen
