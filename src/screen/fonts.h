// fonts.h — the font table: bitmap font files, Windows faces through FreeType, metrics and
// the current font.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace telun::screen {

inline constexpr int kMaxFonts = 91;

// Font flags.
inline constexpr std::uint8_t kFontWindows = 0x80;    // drawn from a glyph table, advance per character
inline constexpr std::uint8_t kFontUnderline = 0x40;
inline constexpr std::uint8_t kFontBold = 0x20;
inline constexpr std::uint8_t kFontDoubleHeight = 0x10;
inline constexpr std::uint8_t kFontDoubleWidth = 0x08;
inline constexpr std::uint8_t kFontMeasureBold = 0x04;

// One glyph of a Windows face. Its header is the 12 bytes of box size, origin and advance
// (six 16-bit numbers: width, height, left, top below the cell top, advance, bytes per row);
// the bits follow, most significant bit leftmost.
struct Glyph {
  std::int16_t width = 0, height = 0, left = 0, top = 0, advance = 0, bytes_per_row = 0;
  std::vector<std::uint8_t> bits;
};
struct GlyphTable {
  std::unordered_map<char32_t, Glyph> glyphs;  // every character of the display table
  int cell_height = 0, ascent = 0, descent = 0;
};

struct Font {
  enum class Kind { none, bitmap, windows };
  Kind kind = Kind::none;
  std::string name;                 // file name or face name
  std::vector<std::uint8_t> bitmap; // bitmap fonts: 256 glyphs in code page 1 order
  int pixel_width = 8, pixel_height = 16, bytes_per_row = 1;
  std::shared_ptr<const GlyphTable> table;
  // Metrics in tenths of a pixel.
  int height10 = 160, width10 = 80, narrow10 = 80, wide10 = 80, line_offset10 = 0;
  std::uint8_t flags = 0;
  bool no_substitution = false;     // the `e` letter
};

// The metrics of the current font after its double width and height.
struct CellMetrics {
  int width10 = 80, height10 = 160, narrow10 = 80, wide10 = 80, line_offset10 = 0;
  std::uint8_t flags = 0;
};

struct FontTable {
  std::array<Font, kMaxFonts> fonts;
  int default_font = 0;  // the `*` font, used for font number 0
  int highest = 0;
  int current = -1;      // the font selected last
  CellMetrics metrics;
};
FontTable& font_table();

// Makes the attribute's font current; a number above the highest or without an entry
// selects font 0. Does nothing when it is current already.
void select_font(std::uint16_t attribute);
const Font& current_font();
const CellMetrics& cell_metrics();
// A font's metrics after its double width and height.
CellMetrics font_metrics(const Font& font);

// Reads a bitmap font file of `height` rows of `width` pixels: found as given, in the home
// directory, along the search path, among the fonts the build made, or built in. Its size
// must be exactly height × bytes per row × 256. False with the name in `missing` otherwise.
bool load_bitmap_font(const std::string& name, int height, int width, Font& font, std::string* missing = nullptr);
// Builds a Windows face through FreeType (fontconfig finds the file). False when the face
// cannot be built.
bool load_windows_font(const std::string& face, int height, int width, int advance, std::uint8_t flags,
                       bool no_substitution, Font& font);

// Reads the font definition file text into the table (font 0 must already be there).
// Faces that cannot be built are reported with "Font neexistuje" and their lines skipped.
void read_font_definitions(const std::string& text);
// Sets up the font table for a text mode: font 0 is the cell font of that height; then the
// font definition file named by the configuration is read when it exists. With
// window_fonts set and no definition file, "Courier New" becomes font 1 and the default.
void setup_fonts(int cell_height, bool window_fonts);

// What happens after a fatal message (the process ends with this code); tests replace it.
void set_fatal_handler(std::function<void(int)> handler);
void fatal_exit(int code);

}  // namespace telun::screen
