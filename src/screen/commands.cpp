// commands.cpp — the screen and window commands, each over its parsed arguments.
#include "screen/commands.h"

#include <algorithm>
#include <vector>

#include "platform/os/files.h"
#include "screen/charset.h"
#include "screen/fonts.h"
#include "screen/line_chars.h"
#include "screen/screen_context.h"
#include "screen/text_writer.h"
#include "screen/windows.h"

namespace telun::screen {
namespace {

// Carries out the screen commands by turning rows, columns and line counts into canvas pixels and
// handing the work to the text writer, the window functions and scroll_rect. Most commands act on
// the current window: its inner rectangle bounds them, and its line height and advance are the
// size of one cell. Attribute and font changes pass through use_font, so that in window-font mode
// those two sizes follow the font before the next command measures with them. The default shadow
// is a single setting for all windows, read when a window is opened without explicit flags.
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
  // Negative positions are raised to 0 here because write receives -1, -1 from cmd_xyzn to mean
  // the current writing position.
  write(std::max(0, row), std::max(0, col), t, keep_caret);
}

void cmd_xyzn(std::string_view text, bool keep_caret) { write(-1, -1, text, keep_caret); }

void cmd_xy(int row, int col, bool move_caret) {
  Window& w = current_window();
  // The lowest position still leaves room for one full line: with inner top 16, bottom 116 and
  // line height 16, row 10 gives 176 and is held at 100. The inner max keeps the clamp's bounds in
  // order when the window is lower than one line. The column may go as far as the right edge
  // itself.
  w.y = std::clamp(w.inner.top + std::max(0, row) * w.line_height, w.inner.top, std::max(w.inner.top, w.inner.bottom - w.line_height));
  w.x = std::clamp(w.inner.left + std::max(0, col) * w.advance, w.inner.left, w.inner.right);
  if (move_caret) set_caret_at(w.x, w.y);
}

void cmd_xyx(int y, int x, bool move_caret) {
  Window& w = current_window();
  w.y = std::clamp(w.inner.top + std::max(0, y), w.inner.top, std::max(w.inner.top, w.inner.bottom - w.line_height));
  w.x = std::clamp(w.inner.left + std::max(0, x), w.inner.left, w.inner.right);
  if (!screen().window_fonts) {
    const Screen& s = screen();
    // Text mode rounds down to a whole cell, counted from the window's inside and not from the
    // screen: with 16-pixel cells, offset 37 becomes 32. Rounding down after the clamp cannot push
    // the position out of the window.
    w.y = w.inner.top + (w.y - w.inner.top) / s.cell_h * s.cell_h;
    w.x = w.inner.left + (w.x - w.inner.left) / s.cell_w * s.cell_w;
  }
  if (move_caret) set_caret_at(w.x, w.y);
}

namespace {
// The first `cells` cells of a text, with the escapes inside them.
std::string_view cut_to_cells(std::string_view t, int cells) {
  std::size_t i = 0;
  for (int n = 0; i < t.size() && n < cells; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    // An attribute escape is three bytes and takes no cell; a wide escape is four bytes and takes
    // one. The loop's own ++i steps over the last byte of each, and codes 0x13 to 0x18 pass
    // without being counted.
    if (c == 0x01) i += 2;
    else if (c == 0x02 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0xFD) i += 3, ++n;
    else if (c < 0x13 || c > 0x18) ++n;
  }
  // An escape broken off at the end of the text can carry i past it, hence the min.
  return t.substr(0, std::min(i, t.size()));
}

// Word-wraps one line of text (no line ends in it) into lines of at most `width` cells.
void wrap_line(std::string_view line, int width, std::vector<std::string>& out) {
  std::string current;
  int used = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    // Blanks only separate words, so leading ones vanish and a run of them becomes a single blank
    // in the output.
    const std::size_t start = line.find_first_not_of(' ', i);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(start, end - start);
    i = end;
    int cells = text_cells(word);
    // The 1 is the blank before the word. At width 10, "one two three" reaches 3 + 1 + 3 = 7
    // cells, then 7 + 1 + 5 = 13 is too many and "three" starts a new line. Testing used first
    // keeps an overlong first word from producing an empty line.
    if (used > 0 && used + 1 + cells > width) {
      out.push_back(current);
      current.clear(), used = 0;
    }
    // An overlong word has already forced out what stood before it, so it fills a line by itself.
    // Its remainder is dropped, not carried over.
    if (cells > width) word = cut_to_cells(word, width), cells = width;
    if (used > 0) current += ' ', ++used;
    current += word, used += cells;
  }
  // Pushed even when empty, so a blank line in the text still takes up a row.
  out.push_back(current);
}
}  // namespace

void cmd_xywr(int row, int col, int width, std::string_view text) {
  if (width <= 0) return;
  std::vector<std::string> lines;
  for (std::string_view line : text_lines(text)) wrap_line(line, width, lines);
  // Lines that would fall below the window's last line are not written.
  const Window& w = current_window();
  // Only whole lines count: height 100 with 16-pixel lines gives 6 - 1 = 5 as the last row. A
  // window lower than one line gives -1 and nothing is written.
  const int last = w.inner.height() / std::max(1, w.line_height) - 1;
  for (int i = 0, r = std::max(0, row); i < static_cast<int>(lines.size()) && r <= last; ++i, ++r)
    write(r, std::max(0, col), lines[i], false);
}

void cmd_cls() {
  Window& w = current_window();
  // A scroll distance of 0 makes scroll_rect clear the rectangle.
  scroll_rect(w.inner.top, w.inner.left, w.inner.height(), w.inner.width(), 0, w.attribute, w.fill);
  w.x = w.inner.left, w.y = w.inner.top;
  w.paging_counter = 0;
}

void cmd_cls_in(std::uint16_t attribute) {
  // The attribute is set first because cmd_cls fills with the window's own attribute.
  cmd_set_attr(attribute);
  cmd_cls();
}

void cmd_clear_cells(int row, int col, int height, int width, int attribute) {
  const Window& w = current_window();
  const int top = w.inner.top + std::max(0, row) * w.line_height, left = w.inner.left + std::max(0, col) * w.advance;
  const int bottom = std::min<long>(w.inner.bottom, top + static_cast<long>(std::max(0, height)) * w.line_height);
  const int right = std::min<long>(w.inner.right, left + static_cast<long>(std::max(0, width)) * w.advance);
  // Catches a zero size as well as a start beyond the window's edge. It has to return before
  // begin_batch, or the batch would stay open.
  if (bottom <= top || right <= left) return;
  begin_batch();
  scroll_rect(top, left, bottom - top, right - left, 0, attribute < 0 ? w.attribute : static_cast<std::uint16_t>(attribute), w.fill);
  end_batch();
}

void cmd_roll(int lines) {
  const Window& w = current_window();
  const int height = w.inner.height(), step = std::max(1, w.line_height);
  // Whole lines only, and turning by the whole height is no turn at all.
  const int count = std::max(1, height / step);
  // Brings the turn into 0..count-1, with a negative one becoming its upward equivalent: in a
  // six-line window, -1 gives 5.
  const int n = ((lines % count) + count) % count;
  if (n == 0) return;
  Screen& s = screen();
  // Pixels below the last whole line lie outside the span and stay put: height 100 with 16-pixel
  // lines turns only the upper 96.
  const int moved = n * step, span = count * step;
  // The part that leaves at the top (pixels and cells) comes back in below the rest.
  const std::vector<std::uint8_t> pixels = s.canvas.save(w.inner.left, w.inner.top, w.inner.width(), moved);
  const int c0 = w.inner.left / s.cell_w, c1 = std::min<int>(s.columns, w.inner.right / s.cell_w);
  const int r0 = w.inner.top / s.cell_h, cell_rows = moved / s.cell_h, shift = (span - moved) / s.cell_h;
  std::vector<Cell> cells;
  for (int r = r0; r < r0 + cell_rows; ++r)
    for (int c = c0; c < c1; ++c) cells.push_back(*s.cell(r, c));
  begin_batch();
  // The leaving part must be saved before this call, which overwrites it.
  scroll_rect(w.inner.top, w.inner.left, span, w.inner.width(), moved, w.attribute, w.fill);
  s.canvas.restore(w.inner.left, w.inner.top + span - moved, w.inner.width(), moved, pixels);
  // The cells go back in the order they were collected, row by row, so both loops must cover the
  // same columns and number of rows.
  std::size_t i = 0;
  for (int r = r0 + shift; r < r0 + shift + cell_rows; ++r)
    for (int c = c0; c < c1; ++c) *s.cell(r, c) = cells[i++];
  // The argument order here is left, width, top, height, unlike scroll_rect, which takes top and
  // left first.
  invalidate(w.inner.left, w.inner.width(), w.inner.top, span);
  end_batch();
}

int cmd_okno(const OknoArgs& a) {
  WindowLayout layout;
  layout.top = a.top, layout.left = a.left, layout.height = a.height, layout.width = a.width;
  layout.attribute = a.attribute < 0 ? current_window().attribute : static_cast<std::uint16_t>(a.attribute);
  layout.frame_style = a.frame;
  layout.title = {a.title, a.title_alignment};
  layout.footer = {a.footer, a.footer_alignment};
  // Any explicit value replaces the default entirely, so flags 0 opens a window without a shadow
  // even while the setting is on.
  layout.flags = a.flags < 0 ? (shadow_setting() ? kWindowShadow : 0) : static_cast<unsigned>(a.flags);
  layout.inside_current = a.inside_current;
  return open_window(layout);
}

void cmd_opnwin(int n) { show_window(resolve(n)); }
void cmd_clswin(int n) { hide_window(resolve(n)); }
void cmd_remwin(int n) { close_windows_down_to(resolve(n)); }
void cmd_setshadow(bool on) { shadow_setting() = on; }
bool default_shadow() { return shadow_setting(); }

namespace {
// In window-font mode a window's lines and advance follow its font.
void use_font(Window& w) {
  // The font is selected first so that the metrics read below belong to it. They are in tenths of
  // a pixel, so a height10 of 165 gives a line height of 16. In text mode the window's own sizes
  // stay as they are.
  select_font(w.attribute);
  if (!screen().window_fonts) return;
  const CellMetrics& m = cell_metrics();
  w.line_height = std::max(1, m.height10 / 10);
  w.advance = std::max(1, m.width10 / 10);
  w.line_offset = m.line_offset10 / 10;
}
}  // namespace

void cmd_set_attr(std::uint16_t attribute) {
  current_window().attribute = attribute;
  // The font number is part of the attribute word, so a new attribute can also mean a new font.
  use_font(current_window());
}

void cmd_setfnt(int font) {
  Window& w = current_window();
  // The mask keeps the user-colour bit and the colour byte and clears only the font bits: 0x8312
  // with font 5 becomes 0x8512.
  w.attribute = static_cast<std::uint16_t>((w.attribute & 0x80FF) | (std::clamp(font, 0, kMaxFonts - 1) << 8));
  use_font(w);
}

bool cmd_setfntw(const std::string& host_path) {
  std::string text;
  if (!os::read_file(host_path, text)) return false;
  read_font_definitions(text);
  // The new definitions may change the font already in use, so the window's sizes are taken again.
  // The true result says only that the file was read.
  use_font(current_window());
  return true;
}

void cmd_frame(int style, std::string_view title, int title_alignment, std::string_view footer, int footer_alignment) {
  Window& w = current_window();
  begin_batch();
  draw_frame(w.outer, style, w.attribute, {std::string(title), title_alignment}, {std::string(footer), footer_alignment});
  end_batch();
}

void cmd_side_text(FrameSide side, std::string_view text, int alignment) {
  const Window& w = current_window();
  // A 3-D frame has text only in its bars: the title bar, and the footer bar if it has one.
  if (screen().window_fonts && (side == FrameSide::left || side == FrameSide::right ||
                                (side == FrameSide::bottom && w.outer.bottom - w.inner.bottom < title_bar_height())))
    return;
  begin_batch();
  draw_frame_side(w.outer, w.frame_style, w.attribute, side, {std::string(text), alignment});
  end_batch();
}

bool cmd_writeside(int side, std::string_view text, int alignment) {
  // The position in this array is the side number of the command, so the order must stay.
  static constexpr FrameSide kSides[] = {FrameSide::top, FrameSide::bottom, FrameSide::left, FrameSide::right};
  if (side < 0 || side > 3) return false;
  cmd_side_text(kSides[side], text, alignment);
  return true;
}

void cmd_scroll(int lines) {
  const Window& w = current_window();
  // A distance of 0 would make scroll_rect clear the window instead of leaving it alone.
  if (lines == 0) return;
  const int height = w.inner.height(), step = std::max(1, w.line_height);
  // Limited to one window height either way: 10 lines of 16 pixels in a window 100 high scroll by
  // 100, not 160.
  const long pixels = std::clamp<long>(static_cast<long>(lines) * step, -height, height);
  scroll_rect(w.inner.top, w.inner.left, height, w.inner.width(), static_cast<int>(pixels), w.attribute, w.fill);
}

void cmd_refresh() {
  const Screen& s = screen();
  invalidate(0, s.canvas.width(), 0, s.canvas.height());
}

void cmd_line_char(int row, int col, unsigned char internal_char, int mask) {
  const Window& w = current_window();
  put_line_char_at(w.inner.left + col * w.advance, w.inner.top + row * w.line_height, internal_char, w.attribute, mask);
}

void cmd_codepage(int n) { set_code_page(n); }

bool geometry_value(char which, std::string_view code, long& v) {
  // Just 'h' selects window 1; any other letter means the current window. Codes answered from the
  // screen or the selected font's metrics give the same value for both.
  const Window& w = which == 'h' ? window(1) : current_window();
  const Screen& s = screen();
  const CellMetrics& m = cell_metrics();
  const ScreenContext& context = screen_context(w.context);
  // Every entry of the table is computed on each call, whichever code is asked for, so the
  // divisors must not be zero.
  const int line = std::max(1, w.line_height), adv = std::max(1, w.advance);
  // The visible part ends where the client area does; window-font mode adds the allowance
  // of its border below a 16-pixel (8-pixel) title bar.
  const int visible_bottom = std::min(w.inner.bottom, context.scroll_y + std::max(1, context.client_height));
  const bool big_bar = title_bar_height() >= 16;
  const int rh_extra = s.window_fonts ? (big_bar ? 6 : 5) : 0, rd_extra = s.window_fonts ? (big_bar ? 3 : 2) : 0;
  struct Entry {
    const char* code;
    long value;
  };
  const Entry entries[] = {
      {"tr", w.inner.height() / line},  {"ts", w.inner.width() / adv}, {"gr", w.inner.height()},
      {"gs", w.inner.width()},          {"mr", s.canvas.height()},     {"ms", s.canvas.width()},
      {"fr", line},                     {"fs", adv},                   {"fb", w.line_offset - 1},
      {"rs", w.inner.width() / adv},    {"pr", w.inner.top},           {"ps", w.inner.left},
      {"rh", visible_bottom + rh_extra}, {"rd", w.inner.bottom + rd_extra},        {"rf", m.height10 / 10},
      {"sf", m.width10 / 10},           {"bf", m.line_offset10 / 10 - 1}, {"sr", s.canvas.height()},
      {"ss", s.canvas.width()},         {"rp", context.scroll_y},      {"sp", context.scroll_x},
      {"hr", s.rows},                   {"hs", s.columns},             {"mn", window_count() - 1},
  };
  // The code must match in full. For an unknown one v keeps the value the caller gave it.
  for (const Entry& e : entries)
    if (code == e.code) return v = e.value, true;
  return false;
}

}  // namespace telun::screen
