// tty_colors.cpp — colour mode detection and nearest-colour matching for the terminal.
#include "platform/tty/tty_colors.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace telun::platform {
namespace {

// The six levels of each component in the 256-colour cube.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 255); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 255); }
int blue(std::uint32_t c) { return static_cast<int>(c & 255); }

// The squared distance is enough because results are only compared with each other. The largest,
// black to white, is 3 * 255 * 255 = 195075.
long distance(std::uint32_t a, std::uint32_t b) {
  const long dr = red(a) - red(b), dg = green(a) - green(b), db = blue(a) - blue(b);
  return dr * dr + dg * dg + db * db;
}

// The strict comparison keeps the lower level on a tie: 115 is 20 away from both 95 and 135 and
// gives 95.
int nearest_level(int component) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(kCubeLevels[i] - component) < std::abs(kCubeLevels[best] - component)) best = i;
  return best;
}

std::uint32_t rgb_of(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// A null text contains nothing, so color_mode_from can pass an unset TERM straight in.
bool contains(const char* text, std::string_view part) {
  return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

}  // namespace

TtyColorMode color_mode_from(const char* term, const char* colorterm) {
  // COLORTERM is tested first, so "truecolor" wins even when TERM is "xterm-256color".
  if (colorterm != nullptr && (std::string_view(colorterm) == "truecolor" || std::string_view(colorterm) == "24bit"))
    return TtyColorMode::true_color;
  if (term != nullptr && std::string_view(term).ends_with("-direct")) return TtyColorMode::true_color;
  if (contains(term, "256color")) return TtyColorMode::palette256;
  return TtyColorMode::basic16;
}

int nearest_basic_color(std::uint32_t rgb) {
  // Nearest by distance would take pure blue for the normal blue of a terminal (whose bright
  // blue is a light blue): the screen's normal and bright colours must stay apart.
  const int r = red(rgb), g = green(rgb), b = blue(rgb);
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  // Very dark colours become black before their hue is looked at: 0x000030 gives 0, not blue.
  if (high < 0x40) return 0;
  if (high - low < 0x20) return high < 0xA0 ? 8 : high < 0xE8 ? 7 : 15;  // greys by lightness
  // A component counts when it exceeds half the strongest one. 0x0000FF sets only bit 4 and, being
  // above 0xD0, gives 12; 0x800000 gives 1.
  const int bits = (r > high / 2 ? 1 : 0) | (g > high / 2 ? 2 : 0) | (b > high / 2 ? 4 : 0);
  return high > 0xD0 ? 8 + bits : bits;
}

int nearest_palette_color(std::uint32_t rgb) {
  const int r = nearest_level(red(rgb)), g = nearest_level(green(rgb)), b = nearest_level(blue(rgb));
  // The cube starts at entry 16, with red as the slowest index: 0xFF8700 has levels 5, 2 and 0, so
  // 16 + 180 + 12 = 208.
  const int cube = 16 + 36 * r + 6 * g + b;
  const std::uint32_t cube_rgb = rgb_of(kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
  // The grey ramp: 24 steps from 8 to 238.
  const int average = (red(rgb) + green(rgb) + blue(rgb)) / 3;
  // Adding 5 rounds to the nearest step: an average of 128 gives 125 / 10 = 12, whose level is
  // again 128.
  const int step = average < 8 ? 0 : average > 238 ? 23 : (average - 8 + 5) / 10;
  const int level = 8 + 10 * step;
  // The cube wins ties. For 0x808080 the ramp is exact and the cube's 135 is not, so the result is
  // 232 + 12 = 244; black is exact in the cube and gives 16.
  return distance(rgb, rgb_of(level, level, level)) < distance(rgb, cube_rgb) ? 232 + step : cube;
}

std::string color_sequence(std::uint32_t fg, std::uint32_t bg, TtyColorMode mode) {
  char buf[64];
  switch (mode) {
    case TtyColorMode::true_color:
      std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", red(fg), green(fg), blue(fg), red(bg),
                    green(bg), blue(bg));
      break;
    case TtyColorMode::palette256:
      std::snprintf(buf, sizeof buf, "\x1b[38;5;%d;48;5;%dm", nearest_palette_color(fg), nearest_palette_color(bg));
      break;
    case TtyColorMode::basic16: {
      const int f = nearest_basic_color(fg), b = nearest_basic_color(bg);
      // Bright colours have their own codes: 12 becomes 94 as foreground and 104 as background.
      std::snprintf(buf, sizeof buf, "\x1b[%d;%dm", f < 8 ? 30 + f : 90 + f - 8, b < 8 ? 40 + b : 100 + b - 8);
      break;
    }
  }
  return buf;
}

}  // namespace telun::platform
