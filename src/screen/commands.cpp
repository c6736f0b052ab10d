// commands.cpp — the screen and window commands, each over its parsed arguments.
#include "screen/commands.h"

#include <algorithm>

#include "platform/os/files.h"
#include "screen/charset.h"
#include "screen/fonts.h"
#include "screen/line_chars.h"
#include "screen/text_writer.h"
#include "screen/windows.h"

namespace telun::screen {
namespace {

bool& shadow_setting() {
  static bool on = false;
  return on;
}

void write(int row, int col, std::string_view text, bool keep_caret) {
  const Window& w = current_window();
  write_text(row, col, reinterpret_cast<const unsigned char*>(text.data()), text.size(), w.attribute, 0,
             keep_caret ? kModeKeepPosition : 0);
}

int resolve(int n) { return n < 0 ? current_window_number() : n; }

}  // namespace

void cmd_xyz(int row, int col, std::string_view text, bool new_line, bool keep_caret) {
  std::string t(text);
  if (new_line) t += '\n';
  write(std::max(0, row), std::max(0, col), t, keep_caret);
}

void cmd_xyzn(std::string_view text, bool keep_caret) { write(-1, -1, text, keep_caret); }

void cmd_xy(int row, int col, bool move_caret) {
  Window& w = current_window();
  w.y = std::clamp(w.inner.top + std::max(0, row) * w.line_height, w.inner.top, std::max(w.inner.top, w.inner.bottom - w.line_height));
  w.x = std::clamp(w.inner.left + std::max(0, col) * w.advance, w.inner.left, w.inner.right);
  if (move_caret) set_cursor(w.y / std::max(1, screen().cell_h), w.x / std::max(1, screen().cell_w));
}

void cmd_cls() {
  Window& w = current_window();
  scroll_rect(w.inner.top, w.inner.left, w.inner.height(), w.inner.width(), 0, w.attribute, w.fill);
  w.x = w.inner.left, w.y = w.inner.top;
  w.paging_counter = 0;
}

int cmd_okno(const OknoArgs& a) {
  WindowSpec spec;
  spec.top = a.top, spec.left = a.left, spec.height = a.height, spec.width = a.width;
  spec.attribute = a.attribute < 0 ? current_window().attribute : static_cast<std::uint16_t>(a.attribute);
  spec.frame_style = a.frame;
  spec.title = {a.title, a.title_alignment};
  spec.footer = {a.footer, a.footer_alignment};
  spec.flags = a.flags < 0 ? (shadow_setting() ? kWindowShadow : 0) : static_cast<unsigned>(a.flags);
  return open_window(spec);
}

void cmd_opnwin(int n) { show_window(resolve(n)); }
void cmd_clswin(int n) { hide_window(resolve(n)); }
void cmd_remwin(int n) { close_windows_down_to(resolve(n)); }
void cmd_setshadow(bool on) { shadow_setting() = on; }
bool default_shadow() { return shadow_setting(); }

void cmd_set_attr(std::uint16_t attribute) {
  current_window().attribute = attribute;
  select_font(attribute);
}

void cmd_setfnt(int font) {
  Window& w = current_window();
  w.attribute = static_cast<std::uint16_t>((w.attribute & 0x80FF) | (std::clamp(font, 0, kMaxFonts - 1) << 8));
  select_font(w.attribute);
}

bool cmd_setfntw(const std::string& host_path) {
  std::string text;
  if (!os::read_file(host_path, text)) return false;
  read_font_definitions(text);
  select_font(current_window().attribute);
  return true;
}

void cmd_frame(int style, std::string_view title, int title_alignment, std::string_view footer, int footer_alignment) {
  Window& w = current_window();
  begin_batch();
  draw_frame(w.outer, style, w.attribute, {std::string(title), title_alignment}, {std::string(footer), footer_alignment});
  end_batch();
}

void cmd_line_char(int row, int col, unsigned char internal_char, int mask) {
  const Window& w = current_window();
  const Screen& s = screen();
  put_line_char(w.inner.top / s.cell_h + row, w.inner.left / s.cell_w + col, internal_char, w.attribute, mask);
}

void cmd_codepage(int n) { set_code_page(n); }

bool geometry_value(char which, std::string_view code, long& v) {
  const Window& w = which == 'h' ? window(1) : current_window();
  const Screen& s = screen();
  const CellMetrics& m = cell_metrics();
  const int line = std::max(1, w.line_height), adv = std::max(1, w.advance);
  struct Entry {
    const char* code;
    long value;
  };
  const Entry entries[] = {
      {"tr", w.inner.height() / line},  {"ts", w.inner.width() / adv}, {"gr", w.inner.height()},
      {"gs", w.inner.width()},          {"mr", s.canvas.height()},     {"ms", s.canvas.width()},
      {"fr", line},                     {"fs", adv},                   {"fb", w.line_offset - 1},
      {"rs", w.inner.width() / adv},    {"pr", w.inner.top},           {"ps", w.inner.left},
      {"rh", w.inner.bottom},           {"rd", w.inner.bottom},        {"rf", m.height10 / 10},
      {"sf", m.width10 / 10},           {"bf", m.line_offset10 / 10 - 1}, {"sr", s.canvas.height()},
      {"ss", s.canvas.width()},         {"rp", 0},                     {"sp", 0},
      {"hr", s.rows},                   {"hs", s.columns},             {"mn", window_count() - 1},
  };
  for (const Entry& e : entries)
    if (code == e.code) return v = e.value, true;
  return false;
}

}  // namespace telun::screen
