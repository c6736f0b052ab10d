// colors.h — the colour table, the 6-bit palette, the attribute slots and the user colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace telun::shell {
struct RunConfig;
}

namespace telun::screen {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr int kAttributeSlots = 94;
inline constexpr int kUserColors = 80;
inline constexpr std::uint16_t kDefaultAttribute = 0x08;  // light grey on black

struct UserColor {
  Rgb foreground, background;
  int extra = -1;
};

struct ColorSets {
  std::array<Rgb, 16> table{};                 // the canvas colour table
  std::array<std::array<std::uint8_t, 3>, 16> palette6{};  // components 0..63
  std::array<std::uint16_t, kAttributeSlots> slots{};
  std::vector<UserColor> user;                 // at most kUserColors
};

// The defaults: index 7 dark grey, 8 light grey.
ColorSets default_colors();
// Defaults changed by the init file's ":::" triples, colour list and user colour section.
ColorSets colors_from_config(const shell::RunConfig& config);

ColorSets& colors();

// Attribute word parts.
inline int attr_foreground(std::uint16_t a) { return a & 0x0F; }
inline int attr_background(std::uint16_t a) { return (a >> 4) & 0x0F; }
inline int attr_font(std::uint16_t a) { return (a >> 8) & 0x7F; }
inline bool attr_user(std::uint16_t a) { return (a & 0x8000) != 0; }

// The two colours an attribute draws with; user colours outside the table fall back to
// the attribute's palette indices.
void attribute_colors(std::uint16_t attribute, Rgb& foreground, Rgb& background);
// Defines user colour n (0..79); false when n is out of range.
bool set_user_color(int n, Rgb foreground, Rgb background);

}  // namespace telun::screen
