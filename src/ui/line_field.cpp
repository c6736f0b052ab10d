// line_field.cpp — drawing the line input field, reading its keys and restoring the screen.
#include "ui/line_field.h"

#include <algorithm>

#include "lang/vm/interactive.h"
#include "platform/host.h"
#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/commands.h"
#include "screen/windows.h"
#include "ui/clipboard.h"

namespace telun::ui {
namespace {

// Runs a line field from opening to restoring the screen. edit_field and edit_field16 widen their
// buffers to 32-bit characters and share run_field, which places the field at the window's cursor,
// then draws, reads a key and passes it to FieldEditor until the editor leaves. A byte field holds
// internal codes throughout and converts them for drawing, the clipboard and character conversion.
// The mask, cursor shape, bottom row and window state are saved before the loop and put back after
// it.
bool g_last_hidden = false;

// Subtracts each colour from 15 and keeps the high byte, which carries the font: 0x051E becomes
// 0x05E1.
std::uint16_t complemented(std::uint16_t attribute) {
  const unsigned fg = 15u - (attribute & 0x0Fu), bg = 15u - ((attribute >> 4) & 0x0Fu);
  return static_cast<std::uint16_t>((attribute & 0xFF00u) | fg | (bg << 4));
}

// Where the field lies: its first cell in pixels and how its positions fall on rows.
struct FieldPlace {
  int x0 = 0, y0 = 0;
  int left = 0;            // window inside's left edge, where wrapped rows start
  int advance = 8, line_height = 16;
  int first_row = 0, row_width = 0, visible = 0;
};

// Reads the window's cursor, so the field must already be positioned. Only a field without a given
// width wraps: with 10 cells left on the row and 80 in the window, a length of 100 gives first_row
// 10 and row_width 80. Otherwise first_row stays 0 and the visible part is cut to the cells left.
FieldPlace place_field(int length, int width) {
  const screen::Window& w = screen::current_window();
  FieldPlace p;
  p.x0 = w.x, p.y0 = w.y, p.left = w.inner.left;
  p.advance = std::max(1, w.advance), p.line_height = std::max(1, w.line_height);
  const int row_cells = std::max(1, (w.inner.right - w.inner.left) / p.advance);
  const int rest = std::max(1, (w.inner.right - w.x) / p.advance);
  p.visible = width > 0 ? std::min(width, length) : length;
  if (width <= 0 && length > rest) {
    p.first_row = rest;
    p.row_width = row_cells;
  } else {
    p.visible = std::min(p.visible, rest);
  }
  return p;
}

// Pixel place of field position pos (view scrolled to first).
void pixel_of(const FieldPlace& p, int pos, int first, int& x, int& y) {
  if (p.first_row > 0) {
    if (pos < p.first_row) {
      x = p.x0 + pos * p.advance, y = p.y0;
    } else {
      // With rows of 10 and then 80 cells, position 95 is 85 past the first row: row 1 + 85 / 80 =
      // 2, column 5.
      const int r = 1 + (pos - p.first_row) / p.row_width, c = (pos - p.first_row) % p.row_width;
      x = p.left + c * p.advance, y = p.y0 + r * p.line_height;
    }
  } else {
    x = p.x0 + (pos - first) * p.advance, y = p.y0;
  }
}

// The characters a field position shows: blanks stay, others the mask while one is set.
char32_t shown(char32_t c, bool byte_field) {
  const std::int16_t mask = screen::screen().mask_char;
  // The sign is dropped because run_field makes the mask negative during editing. Without a mask,
  // only byte fields need converting; the others already hold Unicode.
  if (mask != 0 && c != U' ') c = os::internal_to_unicode(static_cast<unsigned char>(mask < 0 ? -mask : mask));
  else if (byte_field) c = os::internal_to_unicode(static_cast<unsigned char>(c));
  return c ? c : U'?';
}

void draw_field(const FieldEditor& ed, const FieldPlace& p, std::uint16_t attribute, bool byte_field) {
  screen::begin_batch();
  // A wrapped field is drawn whole and does not scroll; a one-row field shows only the slice from
  // first_visible().
  const int from = p.first_row > 0 ? 0 : ed.first_visible();
  const int to = p.first_row > 0 ? ed.length() : std::min(ed.length(), from + p.visible);
  // Runs of one attribute on one row go to the screen together.
  std::u32string run;
  int run_x = 0, run_y = 0;
  std::uint16_t run_attr = 0;
  auto flush = [&] {
    if (!run.empty()) screen::draw_run(run_y, run_x, run.data(), static_cast<int>(run.size()), run_attr);
    run.clear();
  };
  for (int pos = from; pos < to; ++pos) {
    int x = 0, y = 0;
    pixel_of(p, pos, from, x, y);
    const std::uint16_t attr = ed.selected(pos) ? complemented(attribute) : attribute;
    // A run ends where the colour or row changes or the next cell does not adjoin. With positions
    // 3 to 5 of 10 selected, three runs are drawn: 0 to 2, 3 to 5 and 6 to 9.
    if (run.empty() || attr != run_attr || y != run_y || x != run_x + static_cast<int>(run.size()) * p.advance) {
      flush();
      run_x = x, run_y = y, run_attr = attr;
    }
    run.push_back(shown(ed.text()[pos], byte_field));
  }
  // The loop flushes only when a new run begins, so the last one is still pending here.
  flush();
  int cx = 0, cy = 0;
  pixel_of(p, ed.cursor(), from, cx, cy);
  screen::set_caret_at(cx, cy);
  screen::end_batch();
}

// The bottom row of the screen, kept while the hint covers it.
struct SavedRow {
  int row = -1;
  std::vector<screen::Cell> cells;
};

SavedRow save_hint_row() {
  screen::Screen& s = screen::screen();
  SavedRow saved;
  // Row -1 marks that nothing was saved, and restore_row then does nothing.
  if (s.window_fonts || s.rows <= 0) return saved;
  saved.row = s.rows - 1;
  for (int c = 0; c < s.columns; ++c) saved.cells.push_back(*s.cell(saved.row, c));
  return saved;
}

void restore_row(const SavedRow& saved) {
  if (saved.row < 0) return;
  screen::Screen& s = screen::screen();
  screen::begin_batch();
  for (int c = 0; c < static_cast<int>(saved.cells.size()); ++c) {
    const unsigned char internal =
        screen::convert_char(static_cast<unsigned char>(saved.cells[c].character), 1, 0);
    char32_t ch = os::internal_to_unicode(internal);
    // A code without a Unicode character is drawn as a blank, but still in the cell's own
    // attribute.
    if (!ch) ch = U' ';
    screen::draw_run(saved.row * s.cell_h, c * s.cell_w, &ch, 1, saved.cells[c].attribute);
  }
  screen::end_batch();
}

// Fills in only the services the caller left empty; help and accept have no default and may stay
// empty. The lambdas capture by value because the editor keeps them after this function returns.
FieldServices default_services(const FieldOptions& options, bool byte_field) {
  FieldServices s = options.services;
  if (!s.beep) s.beep = [] { platform::host().beep(); };
  auto to_field = [byte_field](std::u32string text) {
    if (byte_field)
      for (char32_t& c : text) c = os::unicode_to_internal(c);
    return text;
  };
  auto from_field = [byte_field](std::u32string text) {
    if (byte_field)
      for (char32_t& c : text) c = os::internal_to_unicode(static_cast<unsigned char>(c));
    return text;
  };
  if (!s.clipboard_text) s.clipboard_text = [to_field] { return to_field(clipboard_text()); };
  if (!s.set_clipboard) s.set_clipboard = [from_field](const std::u32string& t) { clipboard_set(from_field(t)); };
  if (!s.append_piece)
    s.append_piece = [from_field](const std::u32string& t) { clipboard_append_piece(from_field(t)); };
  if (!s.paste_piece)
    s.paste_piece = [to_field] {
      const auto key = lang::read_key();
      // Any key but a digit pastes nothing. Digits 1 to 9 name their own piece and 0 names piece
      // 10.
      if (!key || *key < '0' || *key > '9') return std::u32string();
      return to_field(clipboard_piece(*key == '0' ? 10 : static_cast<int>(*key - '0')));
    };
  if (!s.convert)
    s.convert = [byte_field](char32_t c, int op) -> char32_t {
      if (byte_field) return screen::convert_char(static_cast<unsigned char>(c), 0, op);
      // convert_char works on internal codes, so a character outside that set comes back
      // unchanged.
      if (!os::unicode_in_internal_set(c)) return c;
      return os::internal_to_unicode(screen::convert_char(os::unicode_to_internal(c), 0, op));
    };
  return s;
}

FieldResult run_field(int row, int column, std::u32string text, int first_key, int start_column, int attribute,
                      int width, const FieldOptions& options, bool byte_field, std::u32string& out) {
  screen::Window& w = screen::current_window();
  const int saved_x = w.x, saved_y = w.y;
  const std::uint16_t saved_attribute = w.attribute;
  const int saved_shape = screen::caret().shape;
  // A negative row or column leaves the field at the window's present cursor. This must come
  // before place_field, which reads that position.
  if (row >= 0 && column >= 0) screen::cmd_xy(row, column, false);

  // A buffer starting with the in-line attribute code carries the field's font in its third byte.
  std::uint16_t attr = attribute >= 0 ? static_cast<std::uint16_t>(attribute) : w.attribute;
  // The third byte replaces the attribute's high byte: 0x001E with a 5 there gives 0x051E. Blanks
  // make up for the three bytes removed, so the length stays the same.
  if (byte_field && text.size() >= 3 && text[0] == 1) {
    attr = static_cast<std::uint16_t>((attr & 0x00FF) | ((text[2] & 0xFF) << 8));
    text.erase(0, 3);
    text.append(3, U' ');
  }

  // Taken before text is moved into the editor below.
  const int length = static_cast<int>(text.size());
  const FieldPlace place = place_field(length, width);
  FieldSetup setup;
  setup.fixed = options.picture;
  setup.zero_fill = options.zero_fill;
  setup.auto_skip = options.auto_skip;
  // First key -1 is no key but a request that arrows at the field's edges leave it.
  setup.leave_at_edges = first_key == -1;
  setup.visible = place.visible;
  setup.first_row = place.first_row;
  setup.row_width = place.row_width;
  FieldEditor ed(std::move(text), setup, default_services(options, byte_field));
  // Negative start columns keep the cursor where the editor put it; -2 also suppresses the hint.
  if (start_column >= 0) ed.set_cursor(start_column);
  if (first_key > 0) ed.first_key(static_cast<unsigned>(first_key));

  // A mask character set by the program is in force (negative) while the field is edited.
  std::int16_t& mask = screen::screen().mask_char;
  const std::int16_t saved_mask = mask;
  if (mask > 0) mask = static_cast<std::int16_t>(-mask);
  // Kept after the field closes, so last_field_hidden() can tell whether its content was masked.
  g_last_hidden = mask != 0;
  SavedRow hint_row;
  if (start_column != -2) {
    // The row has to be saved before the hint overwrites it.
    hint_row = save_hint_row();
    screen::show_hint(os::utf8_to_internal(kFieldHint));
  }

  FieldStep step = FieldStep::stay;
  unsigned last = first_key > 0 ? static_cast<unsigned>(first_key) : 0;
  while (step == FieldStep::stay) {
    // The caller's cursor shape stands for insert mode without a picture; overwriting and picture
    // fields use shape 0.
    screen::set_cursor_shape(ed.insert_mode() && !ed.has_picture() ? saved_shape : 0);
    draw_field(ed, place, attr, byte_field);
    const auto key = lang::read_key();
    if (!key) {  // the window closed: leave as by Esc
      step = FieldStep::escape;
      last = 27;
      break;
    }
    // A key the filter takes never reaches the editor, but the field is redrawn on the next turn
    // in case the filter changed something.
    if (options.key_filter && options.key_filter(*key, ed)) continue;
    step = ed.key(*key);
    last = ed.last_key();
  }
  // Drawn once more without the selection's colours being stale.
  draw_field(ed, place, attr, byte_field);

  mask = saved_mask;
  restore_row(hint_row);
  screen::set_cursor_shape(saved_shape);
  screen::Window& now = screen::current_window();
  now.x = saved_x, now.y = saved_y;
  now.attribute = saved_attribute;
  out = ed.text();
  FieldResult result;
  // Length -1 is the only sign of Esc: the edited text is handed back even then, so callers must
  // check the length before using the buffer.
  result.length = step == FieldStep::escape ? -1 : ed.content_length();
  result.last_key = last;
  result.changed = ed.changed();
  return result;
}

}  // namespace

FieldResult edit_field(int row, int column, std::string& buffer, int length, int first_key, int start_column,
                       int attribute, int width, const FieldOptions& options) {
  // A negative length counts as 0, and a short buffer is padded with blanks. Bytes of a longer
  // buffer beyond length are neither edited nor changed.
  length = std::max(0, length);
  if (static_cast<int>(buffer.size()) < length) buffer.resize(static_cast<std::size_t>(length), ' ');
  std::u32string text;
  // The cast keeps codes above 127 from being sign-extended into huge character values.
  for (int i = 0; i < length; ++i) text.push_back(static_cast<unsigned char>(buffer[i]));
  std::u32string out;
  const FieldResult r = run_field(row, column, std::move(text), first_key, start_column, attribute, width, options,
                                  true, out);
  for (int i = 0; i < length && i < static_cast<int>(out.size()); ++i) buffer[i] = static_cast<char>(out[i] & 0xFF);
  return r;
}

FieldResult edit_field16(int row, int column, std::u16string& buffer, int length, int first_key, int start_column,
                         int attribute, int width, const FieldOptions& options) {
  length = std::max(0, length);
  if (static_cast<int>(buffer.size()) < length) buffer.resize(static_cast<std::size_t>(length), u' ');
  std::u32string text(buffer.begin(), buffer.begin() + length);
  std::u32string out;
  const FieldResult r = run_field(row, column, std::move(text), first_key, start_column, attribute, width, options,
                                  false, out);
  for (int i = 0; i < length && i < static_cast<int>(out.size()); ++i) buffer[i] = static_cast<char16_t>(out[i]);
  return r;
}

bool last_field_hidden() { return g_last_hidden; }

}  // namespace telun::ui
