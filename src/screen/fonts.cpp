// fonts.cpp — the font table, font selection and bitmap font files.
#include "screen/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "screen/builtin_fonts.h"
#include "screen/screen_settings.h"

#ifndef TELUN_FONT_DIR
// Holds the one font table of the process, picks the current font from an attribute and loads
// bitmap fonts from files or built-in data. Selection also stores the chosen font's scaled
// metrics, which drawing then reads through cell_metrics. Code that replaces table entries must
// set current back to -1 afterwards, as the font set-up does, or the next selection of the same
// number keeps the old metrics.
#define TELUN_FONT_DIR ""
#endif

namespace telun::screen {
namespace {

std::function<void(int)>& fatal_handler() {
  static std::function<void(int)> handler = [](int code) { std::exit(code); };
  return handler;
}

}  // namespace

CellMetrics font_metrics(const Font& f) {
  CellMetrics m{f.width10, f.height10, f.narrow10, f.wide10, f.line_offset10, f.flags};
  if (f.flags & kFontDoubleWidth) m.width10 *= 2, m.narrow10 *= 2, m.wide10 *= 2;
  // The line offset ends one pixel short of double: 130 tenths become 250, not 260.
  if (f.flags & kFontDoubleHeight) m.height10 *= 2, m.line_offset10 = 2 * m.line_offset10 - 10;
  return m;
}

namespace {

// Candidate host paths of a font file, most specific first.
std::vector<std::string> font_paths(const std::string& name) {
  std::vector<std::string> out{os::host_path(name)};
  for (const std::string& dir : settings().font_dirs) out.push_back(dir + "/" + name);
  if (*TELUN_FONT_DIR) out.push_back(std::string(TELUN_FONT_DIR) + "/" + name);
  return out;
}

}  // namespace

FontTable& font_table() {
  static FontTable table;
  return table;
}

void set_fatal_handler(std::function<void(int)> handler) { fatal_handler() = std::move(handler); }
// A replaced handler may return, so callers must not count on the process ending here; setup_fonts
// returns straight after the call.
void fatal_exit(int code) { fatal_handler()(code); }

const BuiltinFont* find_builtin_font(std::string_view name) {
  for (const BuiltinFont* f = kBuiltinFonts; f->name; ++f)
    if (name.size() == std::strlen(f->name) && strncasecmp(name.data(), f->name, name.size()) == 0) return f;
  return nullptr;
}

void select_font(std::uint16_t attribute) {
  FontTable& t = font_table();
  // Bits 8 to 14 hold the font number, so 0x0341 asks for font 3. Seven bits reach 127, beyond the
  // table, hence the range test before the lookup.
  int n = (attribute >> 8) & 0x7F;
  if (n > t.highest || n >= kMaxFonts || t.fonts[n].kind == Font::Kind::none) n = 0;
  // Unusable numbers have become 0 by now, so they too end at the default font, or at slot 0 when
  // the default's entry is empty.
  if (n == 0) n = t.fonts[t.default_font].kind == Font::Kind::none ? 0 : t.default_font;
  if (n == t.current) return;
  t.current = n;
  t.metrics = font_metrics(t.fonts[n]);
}

const Font& current_font() {
  const FontTable& t = font_table();
  return t.fonts[t.current < 0 ? 0 : t.current];
}

// The reference is to the table's single metrics record, which the next change of font overwrites;
// copy it to keep values across a selection.
const CellMetrics& cell_metrics() {
  if (font_table().current < 0) select_font(0);
  return font_table().metrics;
}

bool load_bitmap_font(const std::string& name, int height, int width, Font& font, std::string* missing) {
  const int bytes_per_row = (width + 7) / 8;
  const std::size_t want = static_cast<std::size_t>(height) * bytes_per_row * 256;
  std::string data;
  bool found = false, file_seen = false;
  if (height > 0 && width > 0 && want <= 65536) {
    for (const std::string& path : font_paths(name)) {
      if (!os::file_exists(path) || os::is_directory(path)) continue;
      // The first file of that name decides, as the file search would.
      file_seen = true;
      // A file of the wrong size ends the search in failure: neither later directories nor the
      // built-in fonts are tried.
      const auto size = os::file_size(path);
      found = size && static_cast<std::size_t>(*size) == want && os::read_file(path, data) && data.size() == want;
      break;
    }
    const BuiltinFont* b = file_seen ? nullptr : find_builtin_font(name);
    if (b && b->height == height && b->width == width && b->size == want) {
      data.assign(reinterpret_cast<const char*>(b->data), b->size);
      found = true;
    }
  }
  if (!found) {
    if (missing) *missing = name;
    return false;
  }
  // Reset only once the data is in hand, so a failed load leaves the caller's font untouched.
  // Flags are cleared too and must be set afterwards.
  font = Font{};
  font.kind = Font::Kind::bitmap;
  font.name = name;
  font.bitmap.assign(data.begin(), data.end());
  font.pixel_width = width;
  font.pixel_height = height;
  font.bytes_per_row = bytes_per_row;
  font.height10 = height * 10;
  font.width10 = font.narrow10 = font.wide10 = width * 10;
  return true;
}

namespace {
void show_message(const char* caption, const std::string& text, platform::MessageIcon icon) {
  platform::MessageBox box;
  box.caption = caption;
  box.text = text;
  box.icon = icon;
  platform::host().message_box(box);
}
}  // namespace

void report_missing_font_file(const std::string& name) {
  show_message("Fatální chyba", "Neúspěch při instalaci fontů\nNenalezen: " + name, platform::MessageIcon::error);
}

void report_missing_face(const std::string& face) {
  show_message("Font neexistuje", "Font neexistuje\n" + face, platform::MessageIcon::warning);
}

}  // namespace telun::screen
