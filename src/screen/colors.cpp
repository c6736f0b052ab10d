// colors.cpp — default colours and the colour sets of the init file.
#include "screen/colors.h"

#include <algorithm>

#include "screen/screen.h"
#include "shell/config.h"

namespace telun::screen {

// Builds the sixteen-entry colour table, its 6-bit counterpart and the attribute slots, and turns
// attribute words into a pair of drawing colours. The defaults are the base that the init file's
// settings are laid over, and that result is returned to the caller, not installed. Look-ups read
// the one shared set behind colors(), which starts as the defaults, and defining a user colour
// changes that same set.
ColorSets default_colors() {
  ColorSets c;
  const std::uint8_t rgb[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xB4}, {0x00, 0xB4, 0x00}, {0x00, 0xB4, 0xB4},
      {0xB4, 0x00, 0x00}, {0xB4, 0x00, 0xB4}, {0xB4, 0xB4, 0x00}, {0x78, 0x78, 0x78},
      {0xDC, 0xDC, 0xDC}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
      {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF}};
  for (int i = 0; i < 16; ++i) {
    c.table[i] = {rgb[i][0], rgb[i][1], rgb[i][2]};
    for (int k = 0; k < 3; ++k) {
      const std::uint8_t v = rgb[i][k];
      c.palette6[i][k] = i == 7 ? 0x37 : v == 0xFF ? 0x3F : v == 0xB4 || v == 0xDC ? 0x2D : 0;
    }
  }
  c.palette6[8] = {0x2D, 0x2D, 0x2D};
  c.slots.fill(kDefaultAttribute);
  return c;
}

namespace {
std::uint8_t clamp_component(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
}  // namespace

ColorSets colors_from_config(const shell::RunConfig& config) {
  ColorSets c = default_colors();
  // The ":::" triples replace the 6-bit palette and with it the colour table.
  for (std::size_t i = 0; i < config.char_table.size() && i < 16; ++i) {
    const auto& t = config.char_table[i];
    for (int k = 0; k < 3; ++k) c.palette6[i][k] = static_cast<std::uint8_t>(std::clamp(t[k], 0, 63));
    // The 6-bit value is scaled to 8 bits: 63 gives 255 and 45 gives 45 * 255 / 63 = 182. Scaling
    // uses the raw input and limits afterwards, so 70 gives 283 and ends as 255.
    c.table[i] = {clamp_component(t[0] * 255 / 63), clamp_component(t[1] * 255 / 63),
                  clamp_component(t[2] * 255 / 63)};
  }
  for (int n = 0; n < kAttributeSlots; ++n)
    c.slots[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(shell::color_slot_attribute(config, n));
  for (std::size_t i = 0; i < config.palette.size() && i < kUserColors; ++i) {
    const auto& p = config.palette[i].rgb;
    c.user.push_back({{clamp_component(p[0]), clamp_component(p[1]), clamp_component(p[2])},
                      {clamp_component(p[3]), clamp_component(p[4]), clamp_component(p[5])},
                      config.palette[i].extra});
  }
  return c;
}

ColorSets& colors() {
  static ColorSets c = default_colors();
  return c;
}

void attribute_colors(std::uint16_t a, Rgb& fg, Rgb& bg) {
  const ColorSets& c = colors();
  // The user bit counts only while the low byte is inside the list. With fewer than 38 user
  // colours, 0x8025 falls through to foreground 5 and background 2.
  if (attr_user(a) && (a & 0xFF) < c.user.size()) {
    fg = c.user[a & 0xFF].foreground;
    bg = c.user[a & 0xFF].background;
    return;
  }
  fg = c.table[attr_foreground(a)];
  bg = c.table[attr_background(a)];
}

bool set_user_color(int n, Rgb fg, Rgb bg) {
  if (n < 0 || n >= kUserColors) return false;
  auto& user = colors().user;
  // Defining colour 5 in an empty list makes six entries. The skipped ones are black on black with
  // extra -1, and attribute_colors then finds them as defined.
  if (user.size() <= static_cast<std::size_t>(n)) user.resize(n + 1);
  user[n].foreground = fg;
  user[n].background = bg;
  // 8-bit canvases hold user colours in their palette.
  Canvas& canvas = screen().canvas;
  if (!canvas.empty() && canvas.bits_per_pixel() == 8) canvas.set_colors(colors());
  return true;
}

}  // namespace telun::screen
