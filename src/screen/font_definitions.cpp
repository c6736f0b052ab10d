// font_definitions.cpp — the font definition file ("font5w") and the font set-up of a text mode.
//
// One line per font, starting with its number (0..90), `*` right after it making it the
// default font:
//   n=m                         font n is a copy of font m
//   n "file" HxW[xA] [letters]  bitmap font file, H rows of W pixels, advance A
//   n t "face" H[/W[/A]] [letters]  Windows face of height H, width W, advance A
// Letters: i or v double height (Windows faces: italic), s double width, p underline row,
// t bold, x measure bold, n nothing, e no fixed-advance substitution. Other lines are skipped.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/os/files.h"
#include "screen/fonts.h"
#include "screen/screen_settings.h"

namespace telun::screen {
namespace {

struct Cursor {
  const std::string& s;
  std::size_t i = 0;
  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool number(int& out) {
    blanks();
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    out = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && out < 100000) out = out * 10 + (s[i++] - '0');
    return true;
  }
  bool quoted(std::string& out) {
    blanks();
    if (i >= s.size() || s[i] != '"') return false;
    const std::size_t end = s.find('"', i + 1);
    if (end == std::string::npos) return false;
    out = s.substr(i + 1, end - i - 1);
    i = end + 1;
    return true;
  }
  bool take(char c) {
    if (i < s.size() && s[i] == c) return ++i, true;
    return false;
  }
};

struct Letters {
  std::uint8_t flags = 0;
  bool no_substitution = false;
};

Letters read_letters(Cursor& c) {
  Letters l;
  for (; c.i < c.s.size(); ++c.i) {
    switch (std::tolower(static_cast<unsigned char>(c.s[c.i]))) {
      case 'i': case 'v': l.flags |= kFontDoubleHeight; break;
      case 's': l.flags |= kFontDoubleWidth; break;
      case 'p': l.flags |= kFontUnderline; break;
      case 't': l.flags |= kFontBold; break;
      case 'x': l.flags |= kFontMeasureBold; break;
      case 'e': l.no_substitution = true; break;
      default: break;  // n and blanks
    }
  }
  return l;
}

void read_line(const std::string& line, FontTable& t) {
  Cursor c{line};
  int n;
  if (!c.number(n) || n >= kMaxFonts) return;
  const bool is_default = c.take('*');
  c.blanks();
  Font font;
  if (c.take('=')) {
    int m;
    if (!c.number(m) || m >= kMaxFonts || t.fonts[m].kind == Font::Kind::none) return;
    font = t.fonts[m];
  } else if (c.i < line.size() && (line[c.i] == 't' || line[c.i] == 'T')) {
    ++c.i;
    std::string face;
    int h = 0, w = 0, a = 0;
    if (!c.quoted(face) || !c.number(h)) return;
    if (c.take('/') && c.number(w) && c.take('/')) c.number(a);
    const Letters l = read_letters(c);
    if (!load_windows_font(face, h, w, a, l.flags, l.no_substitution, font)) {
      report_missing_face(face);
      return;
    }
  } else {
    std::string file;
    int h = 0, w = 0, a = 0;
    if (!c.quoted(file) || !c.number(h) || !(c.take('x') || c.take('X')) || !c.number(w)) return;
    if (c.take('x') || c.take('X')) c.number(a);
    const Letters l = read_letters(c);
    std::string missing;
    if (!load_bitmap_font(file, h, w, font, &missing)) {
      report_missing_font_file(missing);
      return;
    }
    if (a > 0) font.narrow10 = font.wide10 = a * 10;
    font.flags = l.flags;
  }
  t.fonts[n] = std::move(font);
  t.highest = std::max(t.highest, n);
  if (is_default) t.default_font = n;
}

const char* cell_font_name(int cell_height) {
  return cell_height >= 16 ? "vga16.fnt" : cell_height >= 14 ? "ega14.fnt" : "ega08.fnt";
}

}  // namespace

void read_font_definitions(const std::string& text) {
  FontTable& t = font_table();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    read_line(line, t);
  }
  t.current = -1;
}

void setup_fonts(int cell_height, bool window_fonts) {
  FontTable& t = font_table();
  t = FontTable{};
  const int height = cell_height >= 16 ? 16 : cell_height >= 14 ? 14 : 8;
  std::string missing;
  if (!load_bitmap_font(cell_font_name(height), height, 8, t.fonts[0], &missing)) {
    report_missing_font_file(missing);
    fatal_exit(1);
    return;
  }
  std::string text;
  bool found = false;
  for (const std::string& name : {settings().font_config, std::string("font4w")}) {
    for (const std::string& dir : settings().font_dirs)
      if (os::read_file(dir + "/" + name, text)) {
        found = true;
        break;
      }
    if (found) break;
  }
  if (found) {
    read_font_definitions(text);
  } else if (window_fonts) {
    Font courier;
    if (load_windows_font("Courier New", height, 0, 0, 0, false, courier)) {
      t.fonts[1] = std::move(courier);
      t.highest = 1;
      t.default_font = 1;
    }
  }
  t.current = -1;
  select_font(0);
}

}  // namespace telun::screen
