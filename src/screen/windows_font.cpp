// windows_font.cpp — glyph tables of Windows faces, built through FreeType and fontconfig.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/os/text.h"
#include "screen/fonts.h"
#include "screen/line_glyphs.h"

namespace telun::screen {
namespace {

// The Windows faces that have metric-compatible free faces.
std::string host_family(const std::string& face) {
  // Both names are string literals, so the static table owns nothing and lookups allocate only for
  // the returned string.
  struct Alias {
    const char *windows, *host;
  };
  static const Alias kAliases[] = {{"Courier New", "Liberation Mono"},
                                   {"Courier", "Liberation Mono"},
                                   {"Arial", "Liberation Sans"},
                                   {"Times New Roman", "Liberation Serif"}};
  // The comparison ignores case and covers the whole name: "arial" gives "Liberation Sans", while
  // a face outside the table is looked up under its own name.
  for (const Alias& a : kAliases)
    if (strcasecmp(face.c_str(), a.windows) == 0) return a.host;
  return face;
}

// One fontconfig configuration for the run, released at exit so that nothing is left behind.
struct FontConfig {
  // This is null when fontconfig cannot load its configuration; find_face_file then reports that
  // no file was found.
  FcConfig* config = FcInitLoadConfigAndFonts();
  // The configuration has to go before FcFini, which shuts the library down.
  ~FontConfig() {
    if (config) FcConfigDestroy(config);
    FcFini();
  }
};
FcConfig* font_config() {
  // Built on the first call and destroyed at exit. Callers borrow the pointer and must not destroy
  // it.
  static FontConfig holder;
  return holder.config;
}

// The file of a family, only when fontconfig has that family itself (not a substitute).
std::string find_face_file(const std::string& family, bool bold, bool italic) {
  FcConfig* config = font_config();
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // FcFontMatch expects a pattern that has been through both substitution steps; they fill in the
  // properties not set above.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // The matcher returns the nearest installed font even when the family is absent, so a result
  // alone proves nothing and the family name is compared below.
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string file;
  if (match) {
    FcChar8* got_family = nullptr;
    FcChar8* got_file = nullptr;
    bool same = false;
    // A font may carry several family names, for example in different languages, so the index runs
    // until fontconfig reports no further one.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &got_family) == FcResultMatch; ++i)
      if (strcasecmp(reinterpret_cast<const char*>(got_family), family.c_str()) == 0) same = true;
    // The returned text belongs to the match, so it is copied into the string before the match is
    // destroyed.
    if (same && FcPatternGetString(match, FC_FILE, 0, &got_file) == FcResultMatch)
      file = reinterpret_cast<const char*>(got_file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// Copies the slot's bitmap into one bit per pixel, leftmost pixel in the highest bit. The copy is
// needed because the next glyph load overwrites the slot.
Glyph glyph_from_slot(FT_GlyphSlot slot, int ascent) {
  Glyph g;
  const FT_Bitmap& bm = slot->bitmap;
  g.width = static_cast<std::int16_t>(bm.width);
  g.height = static_cast<std::int16_t>(bm.rows);
  g.left = static_cast<std::int16_t>(slot->bitmap_left);
  // FreeType measures upwards from the baseline, Glyph downwards from the cell top: with ascent 12
  // and bitmap_top 9 the first row is row 3.
  g.top = static_cast<std::int16_t>(ascent - slot->bitmap_top);
  // Advances are in 1/64 pixel, and adding 32 rounds to the nearest pixel: 480 (7.5 pixels) gives
  // 8.
  g.advance = static_cast<std::int16_t>((slot->advance.x + 32) >> 6);
  g.bytes_per_row = static_cast<std::int16_t>((bm.width + 7) / 8);
  g.bits.resize(static_cast<std::size_t>(g.bytes_per_row) * g.height);
  for (unsigned y = 0; y < bm.rows; ++y) {
    // The source rows may be padded, so each is found through pitch and not through bytes_per_row.
    const unsigned char* src = bm.buffer + static_cast<long>(y) * bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::memcpy(g.bits.data() + y * g.bytes_per_row, src, g.bytes_per_row);
    } else {  // grey: threshold at half
      // Pixel 10 lands in byte 1 under mask 0x80 >> 2, that is 0x20. The bits start at zero, so
      // only dark pixels need setting.
      for (unsigned x = 0; x < bm.width; ++x)
        if (src[x] >= 128) g.bits[y * g.bytes_per_row + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return g;
}

Glyph ruled_glyph(char32_t cp, int width, int height, int advance) {
  Glyph g;
  g.width = static_cast<std::int16_t>(width);
  g.height = static_cast<std::int16_t>(height);
  g.advance = static_cast<std::int16_t>(advance);
  g.bytes_per_row = static_cast<std::int16_t>((width + 7) / 8);
  // Resizing zero-fills the bitmap before the drawing routine gets a bare pointer to it; the size
  // must match the width and height passed along.
  g.bits.resize(static_cast<std::size_t>(g.bytes_per_row) * height);
  draw_ruled_glyph(cp, width, height, g.bits.data());
  return g;
}

}  // namespace

// Renders the face, evens out the advances, then adds the ruled glyphs to fit the finished cell.
// The font argument is assigned only after the last possible failure, so a false result leaves it
// as it was.
bool load_windows_font(const std::string& face, int height, int width, int advance, std::uint8_t flags,
                       bool no_substitution, Font& font) {
  // For these faces the double-height bit asks for italic; it is removed again when the flags are
  // stored.
  const bool bold = flags & kFontBold, italic = flags & kFontDoubleHeight;
  if (height <= 0 || height > 400) return false;
  const std::string file = find_face_file(host_family(face), bold, italic);
  if (file.empty()) return false;
  FT_Library library;
  if (FT_Init_FreeType(&library)) return false;
  FT_Face ft;
  // FreeType returns nonzero on failure. Closing the library also frees a face it opened, so one
  // cleanup serves both failures. A width of 0 lets the height decide.
  if (FT_New_Face(library, file.c_str(), 0, &ft) || FT_Set_Pixel_Sizes(ft, std::max(0, width), height)) {
    FT_Done_FreeType(library);
    return false;
  }
  auto table = std::make_shared<GlyphTable>();
  // Metrics are in 1/64 pixel and are rounded up so that no row is lost: 720 (11.25 pixels) gives
  // 12. The descender is negative below the baseline, hence the sign change.
  table->ascent = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
  table->descent = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
  // Tests the requested name, not the host family, and by prefix, so "Courier" and "Courier New"
  // both qualify.
  const bool fixed_advance = strncasecmp(face.c_str(), "Courier", 7) == 0 && !no_substitution;
  int max_advance = 0, digit_advance = 0, max_height = 0;
  const FT_Int32 load = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
  auto render = [&](char32_t cp) -> bool {
    const FT_UInt index = FT_Get_Char_Index(ft, cp);
    // Index 0 means the face lacks the character. For bold or italic the outline is loaded
    // unrendered, because the two calls below reshape outlines.
    if (!index || FT_Load_Glyph(ft, index, (bold || italic) ? FT_LOAD_NO_BITMAP : load)) return false;
    if (bold) FT_GlyphSlot_Embolden(ft->glyph);
    if (italic) FT_GlyphSlot_Oblique(ft->glyph);
    // Plain glyphs were already rendered while loading and skip this call.
    if (ft->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO)) return false;
    return true;
  };
  for (int c = 0x20; c < 0x100; ++c) {
    const char32_t cp = os::internal_to_unicode(static_cast<unsigned char>(c));
    // Ruled glyphs wait for the second loop, since they need the final cell size, which depends on
    // the glyphs measured here.
    if (cp == 0 || is_ruled_glyph(cp) || !render(cp)) continue;
    Glyph g = glyph_from_slot(ft->glyph, table->ascent);
    max_advance = std::max<int>(max_advance, g.advance);
    max_height = std::max<int>(max_height, g.top + g.height);
    if (cp == '0') digit_advance = g.advance;
    table->glyphs[cp] = std::move(g);
  }
  // The glyphs hold their own copies of the pixels, so the face can be closed before the table is
  // finished.
  FT_Done_Face(ft);
  FT_Done_FreeType(library);
  if (table->glyphs.empty()) return false;
  table->cell_height = std::max(max_height, table->ascent) + table->descent;
  if (advance > 0) digit_advance = advance;
  // The digit advance comes from the caller, else from the rendered "0", else from the requested
  // width, else from the widest glyph.
  if (digit_advance <= 0) digit_advance = width > 0 ? width : max_advance;
  // With a fixed advance every glyph gets the same step. Otherwise digits share one so that
  // columns of numbers line up, space and hyphen take half of it rounded up (9 gives 5), and the
  // rest keep their own.
  for (auto& [cp, g] : table->glyphs) {
    if (fixed_advance) g.advance = static_cast<std::int16_t>(advance > 0 ? advance : max_advance);
    else if (cp >= '0' && cp <= '9') g.advance = static_cast<std::int16_t>(digit_advance);
    else if (cp == ' ' || cp == '-') g.advance = static_cast<std::int16_t>((digit_advance + 1) / 2);
  }
  const int cell_width = fixed_advance ? (advance > 0 ? advance : max_advance) : digit_advance;
  for (int c = 0x20; c < 0x100; ++c) {
    const char32_t cp = os::internal_to_unicode(static_cast<unsigned char>(c));
    // These are added after the advance pass and span the whole cell in both directions.
    if (is_ruled_glyph(cp)) table->glyphs[cp] = ruled_glyph(cp, cell_width, table->cell_height, cell_width);
  }
  font = Font{};
  font.kind = Font::Kind::windows;
  font.name = face;
  font.table = table;
  font.pixel_height = table->cell_height;
  font.pixel_width = cell_width;
  font.height10 = table->cell_height * 10;
  font.width10 = cell_width * 10;
  // Halving comes before the multiplication, so the value stays a whole number of pixels: a digit
  // advance of 9 gives 50.
  font.narrow10 = (digit_advance + 1) / 2 * 10;
  font.wide10 = max_advance * 10;
  font.line_offset10 = table->descent * 10;
  font.flags = static_cast<std::uint8_t>((flags & ~kFontDoubleHeight) | kFontWindows);  // i, v: italic here
  font.no_substitution = no_substitution;
  return true;
}

}  // namespace telun::screen
