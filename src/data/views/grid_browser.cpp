// grid_browser.cpp — the browser's window, drawing, moving, editing in place, adding,
// deleting and restoring records, and the write guard.
#include "data/views/grid_browser.h"

#include <algorithm>
#include <cstdio>

#include "data/field_types.h"
#include "data/field_values.h"
#include "data/lock_manager.h"
#include "data/views/grid_cell_input.h"
#include "data/views/grid_keys.h"
#include "data/views/grid_session.h"
#include "input/key_codes.h"
#include "input/key_queue.h"
#include "lang/vm/interactive.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/run_error.h"
#include "platform/host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "shell/run_error.h"
#include "ui/dialogs.h"
#include "ui/line_field.h"

namespace telun::data::views {
namespace {

// Browses a table in a window: draws its rows, moves among them, and edits, adds, deletes and
// restores records. run_grid builds a GridSession, whose constructor opens the table and loads the
// layout; run() then opens the window and repeats draw, read_key and handle until handle returns
// false. Edits collect in buffer_, with the record as loaded in saved_, and reach the table
// through write_buffer, which tests the conditions first. Row moves by key or click pass through
// leave_row, so changes are written or refused before the cursor goes.
constexpr char kLineBreak = 18;  // breaks a message box's line

std::string host_name(const std::string& internal) { return os::host_path(os::internal_to_utf8(internal)); }

// Exchanges the two halves of the low byte and keeps the high byte: 0x1F becomes 0xF1. This gives
// the reversed look for the current cell, the edit field and the status line when the layout sets
// no colour.
std::uint16_t swapped(std::uint16_t a) {
  return static_cast<std::uint16_t>((a & 0xFF00) | ((a & 0x0F) << 4) | ((a >> 4) & 0x0F));
}

bool printable(std::uint32_t key) { return (key >= 32 && key < 127) || (key >= 128 && key < 256); }

std::string fitted(std::string text, int width, bool right) { return fit_cell(std::move(text), width, right); }

std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void put(int row, int col, const std::string& text, std::uint16_t attribute) {
  screen::write_text(row, col, reinterpret_cast<const unsigned char*>(text.data()), text.size(), attribute, 0,
                     screen::kModeKeepPosition);
}

}  // namespace

GridSession::GridSession(const GridCall& call) : call_(call) {
  if (!load_grid_texts(texts_))
    ui::message_box("GRD", "grd4: " + std::to_string(kErrItemOutOfRange) + " " + lang::message_text(kErrItemOutOfRange), 4, 1, 1);
  // Must be set before open_table, which chooses the open mode by it.
  read_only_ = call_.options.has(kOptReadOnly);
  open_table();
  load_layout();
}

GridSession::~GridSession() {
  // A negative window_ means that no window was opened, as when run() failed in open_window.
  if (window_ >= 0) screen::close_windows_down_to(window_);
  if (table_) close_table(table_variable_);
}

void GridSession::open_table() {
  table_variable_ = "grdview";
  int level = 0;
  try {
    // If no level can be had, the exception is swallowed and the table is opened at level 0.
    level = std::max(0, lang::interpreter().level_number());
  } catch (...) {
  }
  const OpenMode mode = read_only_ ? OpenMode::read : OpenMode::read_write;
  table_ = &data::open_table(table_variable_, host_name(call_.target.table), mode, "", level);
  // The table can come open for reading though writing was asked for; the session then turns
  // read-only as well.
  if (table_->mode == OpenMode::read) read_only_ = true;
}

void GridSession::load_layout() {
  const Structure& s = table_->file->structure();
  layout_path_ = host_name(call_.target.layout);
  if (!read_layout_file(layout_path_, s, layout_)) {
    // Starting afresh also clears whatever a failed read may have left in layout_.
    layout_ = GridLayout{};
    layout_.columns = GridView::default_columns(s);
  }
  // The heading comes from the call, else from the layout file, else from the table's name.
  if (!call_.heading.empty()) layout_.heading = call_.heading;
  if (layout_.heading.empty()) layout_.heading = call_.target.table;
  if (call_.options.given[kOptFixed]) layout_.fixed = call_.options.value(kOptFixed);
  if (call_.options.has(kOptColumnWidth))
    for (GridColumn& c : layout_.columns) c.width = std::min<int>(c.width, call_.options.value(kOptColumnWidth));
  view_ = std::make_unique<GridView>(*table_, layout_.columns, call_.target.condition, call_.options.has(kOptShowDeleted));
  view_->fixed = layout_.fixed;
  view_->set_negated(layout_.negated);
  if (!layout_.user_condition.empty()) {
    try {
      // A stored condition may no longer suit the table; it is then cleared so that the browser
      // still opens.
      view_->set_user_condition(layout_.user_condition);
    } catch (...) {
      view_->set_user_condition("");
    }
  }
  if (!view_->rebuild()) {
    // The stored conditions leave nothing: the view opens without them.
    for (GridColumn& c : view_->columns()) c.condition = ColumnCondition{};
    view_->set_user_condition("");
    view_->set_negated(false);
    view_->rebuild();
  }
  if (call_.options.has(kOptStartAtEnd) && view_->row_count() > 0) view_->row = view_->row_count() - 1;
  // Comes after the start-at-end option and so wins over it. A record that is not in the view
  // gives a negative row and leaves the cursor where it was.
  if (call_.options.has(kOptStartRecord)) {
    const std::int64_t r = view_->row_of_record(call_.options.value(kOptStartRecord));
    if (r >= 0) view_->row = static_cast<std::uint32_t>(r);
  }
}

void GridSession::open_window() {
  const screen::Screen& s = screen::screen();
  const GridOptions& o = call_.options;
  const int rows = s.rows, cols = s.columns;
  // Layout positions and sizes are kept in tenths of a cell, so 50 means row 5; options count
  // whole cells.
  int top = o.given[kOptTop] ? o.value(kOptTop) : layout_.top / 10;
  int left = o.given[kOptLeft] ? o.value(kOptLeft) : layout_.left / 10;
  // Leaves room for the smallest window. On 25 rows top is at most 20, so rows - top is at least
  // 5, the lower bound of the height clamp below.
  top = std::clamp(top, 0, std::max(0, rows - 5));
  left = std::clamp(left, 0, std::max(0, cols - 10));
  int height = o.has(kOptRows) ? o.value(kOptRows) : layout_.height / 10;
  int width = o.has(kOptWidth) ? o.value(kOptWidth) : layout_.width / 10;
  // A zero or negative size fills the screen from the window's corner to the edge.
  if (height <= 0) height = rows - top;
  if (width <= 0) width = cols - left;
  height = std::clamp(height, 5, rows - top);
  width = std::clamp(width, 10, cols - left);

  std::uint16_t base = layout_.attribute ? layout_.attribute : screen::current_window().attribute;
  if (o.given[kOptColour] && o.value(kOptColour) >= 2) base = colour_of_code(o.value(kOptColour));
  // A layout colour of zero counts as not set and takes the fallback.
  const auto colour = [this](GridColour c, std::uint16_t fallback) {
    const std::uint16_t v = layout_.colours[static_cast<std::size_t>(c)];
    return v ? v : fallback;
  };
  attr_cells_ = colour(kColourCells, base);
  attr_current_ = colour(kColourCurrent, swapped(base));
  attr_heading_ = colour(kColourHeadings, static_cast<std::uint16_t>(base ^ 0x08));
  attr_edit_ = colour(kColourEdit, swapped(base));
  attr_status_ = colour(kColourStatus, swapped(base));

  screen::WindowLayout w;
  w.top = top, w.left = left, w.height = height, w.width = width;
  w.attribute = colour(kColourFrame, base);
  w.frame_style = 1;
  w.title = {layout_.heading, 1};
  w.footer = {layout_.footer, 1};
  window_ = screen::open_window(w);
  if (window_ < 0) raise_error(kErrLowMemory, "GRD");
  screen::current_window().attribute = attr_cells_;
  // The frame takes two rows, then the heading and the status line two more. The smallest height,
  // 5, leaves 3 inside and 1 for data.
  inner_rows_ = height - 2;
  inner_cols_ = width - 2;
  data_rows_ = std::max(1, inner_rows_ - 2);
}

void GridSession::redraw_frame() {
  screen::Window& w = screen::current_window();
  w.title = {layout_.heading, 1};
  screen::draw_frame(w.outer, w.frame_style, w.attribute, w.title, w.footer);
}

int GridSession::current_column() const {
  const std::vector<int> visible = view_->visible_columns();
  if (visible.empty()) return -1;
  // view_->column counts among visible columns, while the result is an index into columns(). The
  // clamp covers a cursor left too far right after columns were hidden.
  return visible[static_cast<std::size_t>(std::clamp(view_->column, 0, static_cast<int>(visible.size()) - 1))];
}

// A new record being typed has a row of its own after the last one in the view.
std::uint32_t GridSession::shown_rows() const { return view_->row_count() + (appending_ ? 1 : 0); }

bool GridSession::shown_record(std::uint32_t row, std::vector<std::uint8_t>& out, bool* deleted) {
  // The row being edited comes from the buffer, so unsaved changes show. A new record exists
  // nowhere else.
  if (buffer_loaded_ && row == buffer_row_) {
    out = buffer_;
    if (deleted) *deleted = false;
    return true;
  }
  return view_->read_row(row, out, deleted);
}

std::vector<GridSession::Placed> GridSession::placed_columns() const {
  std::vector<Placed> out;
  const std::vector<int> visible = view_->visible_columns();
  const int fixed = std::clamp(view_->fixed, 0, static_cast<int>(visible.size()));
  int x = 1;  // the marker cell
  auto place = [&](int i) {
    if (x >= inner_cols_) return false;
    const GridColumn& c = view_->columns()[static_cast<std::size_t>(visible[static_cast<std::size_t>(i)])];
    // The last column is cut to the room left. With 20 cells inside and widths 10 and 12, the
    // first stands at 1 and the second at 12 with 8 cells.
    out.push_back({visible[static_cast<std::size_t>(i)], x, std::min(c.width, inner_cols_ - x)});
    x += c.width + 1;
    return true;
  };
  for (int i = 0; i < fixed; ++i) place(i);
  // Starting no earlier than fixed keeps the fixed columns from being placed twice.
  for (int i = std::max(fixed, view_->first_scrolled); i < static_cast<int>(visible.size()); ++i)
    if (!place(i)) break;
  return out;
}

int GridSession::cell_x(int index) const {
  const std::vector<int> visible = view_->visible_columns();
  if (index < 0 || index >= static_cast<int>(visible.size())) return 1;
  for (const Placed& p : placed_columns())
    if (p.column == visible[static_cast<std::size_t>(index)]) return p.x;
  return 1;
}

void GridSession::keep_cursor_visible() {
  const std::uint32_t rows = shown_rows();
  if (rows == 0) view_->row = 0;
  else if (view_->row >= rows) view_->row = rows - 1;
  if (view_->row < view_->top) view_->top = view_->row;
  // Scrolls down just far enough: with 10 data rows and top 0, going to row 12 gives top 3, which
  // shows rows 3 to 12.
  if (view_->row >= view_->top + static_cast<std::uint32_t>(data_rows_)) view_->top = view_->row - data_rows_ + 1;
  const int count = view_->visible_count();
  view_->column = std::clamp(view_->column, 0, std::max(0, count - 1));
  const int fixed = std::clamp(view_->fixed, 0, count);
  // Fixed columns stay in place, so a cursor in one needs no sideways scrolling.
  if (view_->column < fixed) return;
  if (view_->first_scrolled < fixed) view_->first_scrolled = fixed;
  if (view_->column < view_->first_scrolled) view_->first_scrolled = view_->column;
  // Scrolls one column at a time until the current one is shown at full width. The second test
  // below ends the loop when that column is wider than the window.
  for (;;) {
    const auto placed = placed_columns();
    const int current = current_column();
    const bool whole = std::any_of(placed.begin(), placed.end(), [&](const Placed& p) {
      return p.column == current && p.width == view_->columns()[static_cast<std::size_t>(current)].width;
    });
    if (whole || view_->first_scrolled >= view_->column) break;
    ++view_->first_scrolled;
  }
}

void GridSession::draw_row(int screen_row, std::uint32_t row) {
  std::string line(static_cast<std::size_t>(inner_cols_), ' ');
  std::vector<std::uint8_t> record;
  bool deleted = false;
  const bool present = row < shown_rows() && shown_record(row, record, &deleted);
  // Blanks are written first, so rows past the end wipe what stood there before.
  put(screen_row, 0, line, attr_cells_);
  if (!present) return;
  const bool editing = buffer_loaded_ && row == buffer_row_;
  // A deleted record is marked first, then a new one with +, then one with unsaved changes with an
  // exclamation mark.
  std::string marker = deleted ? text(TextTable::prompts, prompt::kDeletedMark) : editing && appending_ ? "+" : editing && dirty_ ? "!" : " ";
  put(screen_row, 0, marker.substr(0, 1), attr_cells_);
  const Structure& s = view_->structure();
  const int current = current_column();
  for (const Placed& p : placed_columns()) {
    const GridColumn& c = view_->columns()[static_cast<std::size_t>(p.column)];
    const Field f = s.field(c.field);
    const std::string cell = fitted(cell_text(s, c.field, record.data(), view_->table().length()), p.width, cell_right_aligned(f));
    const bool here = row == view_->row && p.column == current;
    put(screen_row, p.x, cell, here ? attr_current_ : attr_cells_);
  }
}

void GridSession::draw_status() {
  char count[64];
  const std::uint32_t rows = shown_rows();
  std::uint32_t record = 0;
  // A new record's row lies past the view's rows and has no number yet, so record stays 0 and is
  // left out of the line.
  if (view_->row < view_->row_count()) record = view_->record_at(view_->row);
  std::snprintf(count, sizeof count, " %u/%u ", rows ? view_->row + 1 : 0, rows);
  std::string line = count;
  if (record) line += "#" + std::to_string(record) + " ";
  if (view_->any_condition()) line += view_->negated() ? "!? " : "? ";
  if (call_.options.hint_line()) line += text(TextTable::prompts, prompt::kHint);
  put(inner_rows_ - 1, 0, fitted(line, inner_cols_, false), attr_status_);
}

void GridSession::draw() {
  // Must come first: the column places and the rows drawn below depend on the scrolling it
  // settles.
  keep_cursor_visible();
  screen::begin_batch();
  std::string heading(static_cast<std::size_t>(inner_cols_), ' ');
  for (const Placed& p : placed_columns()) {
    const GridColumn& c = view_->columns()[static_cast<std::size_t>(p.column)];
    std::string title = c.title;
    if (c.sort) title += c.sort == 1 ? "^" : "v";
    if (c.condition.active()) title += "?";
    const std::string cell = fitted(title, p.width, false);
    heading.replace(static_cast<std::size_t>(p.x), cell.size(), cell);
  }
  put(0, 0, heading, attr_heading_);
  for (int r = 0; r < data_rows_; ++r) draw_row(r + 1, view_->top + static_cast<std::uint32_t>(r));
  draw_status();
  screen::end_batch();
}

// ---- messages ----

void GridSession::tell(int title_item, const std::string& message, int icon) {
  ui::message_box(text(TextTable::titles, title_item), message, icon, 1, 1);
}

bool GridSession::ask(int title_item, const std::string& question) {
  // 6 is the message box's Yes; another answer counts as a refusal.
  return ui::message_box(text(TextTable::titles, title_item), question, 3, 4, 1) == 6;
}

std::optional<std::string> GridSession::ask_line(const std::string& prompt, const std::string& preset, int length) {
  const std::string shown = prompt + ": ";
  put(inner_rows_ - 1, 0, fitted(shown, inner_cols_, false), attr_status_);
  const int col = std::min(screen::text_cells(shown), inner_cols_ - 1);
  const int width = std::max(1, inner_cols_ - col);
  std::string buffer = preset.substr(0, static_cast<std::size_t>(length));
  // The field edits a buffer of fixed length padded with blanks, so trailing blanks are trimmed
  // from the answer.
  buffer.resize(static_cast<std::size_t>(length), ' ');
  // As in a cell, a typed character replaces the offered text; Enter takes it as it is.
  put(inner_rows_ - 1, col, fitted(buffer, width, false), attr_edit_);
  const auto first = lang::read_key();
  if (!first || input::code_of(*first) == input::kEscape) return std::nullopt;
  if (input::code_of(*first) == input::kEnter) return trimmed_right(preset);
  // The key already read is passed on, so the first typed character is not lost.
  const ui::FieldResult r = ui::edit_field(inner_rows_ - 1, col, buffer, length, static_cast<int>(*first), -2, attr_edit_, width);
  if (r.length < 0) return std::nullopt;
  return trimmed_right(buffer.substr(0, static_cast<std::size_t>(r.length)));
}

// ---- moving ----

void GridSession::move_to_row(std::int64_t row) {
  // Signed 64-bit arithmetic lets callers pass row - 1 or row - page from the top: -1 is clamped
  // to 0 and does not wrap round.
  const std::int64_t last = static_cast<std::int64_t>(shown_rows()) - 1;
  row = std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(0, last));
  if (static_cast<std::uint32_t>(row) == view_->row) return;
  // When the write is refused, the cursor stays on the row with its changes.
  if (buffer_loaded_ && !leave_row()) return;
  // Leaving a new record that was not written drops its row.
  if (row > static_cast<std::int64_t>(shown_rows()) - 1) row = std::max<std::int64_t>(0, shown_rows() - 1);
  view_->row = static_cast<std::uint32_t>(row);
}

void GridSession::move_column(int to) { view_->column = std::clamp(to, 0, std::max(0, view_->visible_count() - 1)); }

// ---- the edit buffer and the write guard ----

void GridSession::load_buffer() {
  // Returning early keeps unsaved edits when another cell of the same row is opened.
  if (buffer_loaded_ && buffer_row_ == view_->row) return;
  buffer_row_ = view_->row;
  bool deleted = false;
  view_->read_row(view_->row, buffer_, &deleted);
  saved_ = buffer_;
  OpenTable& t = view_->table();
  // The table's own record follows the buffer, and read_copy keeps it as read, so that the write
  // can detect a change made by another station.
  t.record = buffer_;
  t.read_copy = buffer_;
  t.have_copy = true;
  t.current = view_->record_at(view_->row);
  buffer_loaded_ = true;
  dirty_ = false;
}

void GridSession::discard_changes() {
  buffer_loaded_ = false;
  dirty_ = false;
  if (appending_) {
    appending_ = false;
    // The new record's row is gone, so the cursor steps back to the last real row; in an empty
    // table it stays at 0.
    if (view_->row >= view_->row_count() && view_->row > 0) --view_->row;
  }
}

bool GridSession::write_buffer() {
  OpenTable& t = view_->table();
  // The global condition is binding, and a record outside it is not written. The user's condition
  // below merely asks first.
  if (!view_->global_holds(buffer_.data())) {
    const std::string box = text(TextTable::messages, msg::kGlobalFailed) + kLineBreak + text(TextTable::messages, msg::kCannotWrite);
    tell(title::kWrite, box, 2);
    return false;
  }
  if (!view_->user_holds(buffer_.data())) {
    const std::string box = text(TextTable::messages, msg::kUserFailed) + kLineBreak + text(TextTable::messages, msg::kWriteRecord);
    if (!ask(title::kWrite, box)) return false;
  }
  if (appending_) {
    // Record number 0 asks for a new record, and its number is then taken from t.current.
    write_table_record(t, 0, buffer_);
    appending_ = false;
    const std::uint32_t written = t.current;
    view_->refresh_count();
    const std::int64_t row = view_->row_of_record(written);
    buffer_loaded_ = false;
    dirty_ = false;
    // If the new record is outside the view, the cursor keeps its row and keep_cursor_visible
    // brings it back into range.
    if (row >= 0) view_->row = static_cast<std::uint32_t>(row);
    return true;
  }
  if (!write_table_record(t, view_->record_at(buffer_row_), buffer_)) {
    // Another station wrote the record since it was read: its record is shown, ours dropped.
    buffer_ = t.record;
    saved_ = buffer_;
    // With dirty_ cleared, the next attempt to leave the row succeeds without writing. The false
    // result below stops the present move, so the other station's record can be seen.
    dirty_ = false;
    tell(title::kWrite, text(TextTable::messages, msg::kChangedElsewhere), 2);
    return false;
  }
  saved_ = buffer_;
  dirty_ = false;
  buffer_loaded_ = false;
  return true;
}

bool GridSession::leave_row() {
  if (!buffer_loaded_) return true;
  // An untouched new record is dropped here too, so moving away from it adds no empty record.
  if (!dirty_) {
    discard_changes();
    return true;
  }
  // Kept before the write because write_buffer clears appending_.
  const bool appended = appending_;
  const std::vector<std::uint8_t> record = buffer_;
  if (!write_buffer()) return false;
  // An empty vector fails the size test in append_record, so the next new record does not start
  // from this one.
  if (appended) last_appended_ = call_.options.has(kOptClearAfterAppend) ? std::vector<std::uint8_t>{} : record;
  return true;
}

// A first_key of 0 opens the cell with its present text; otherwise the key is handed to the field
// as the first one typed. Leaving the field changes buffer_ alone, and the table is written later,
// when the row is left or the write key is pressed.
void GridSession::edit_cell(std::uint32_t first_key) {
  const int column = current_column();
  if (column < 0) return;
  if (read_only_) {
    tell(title::kWarning, text(TextTable::messages, msg::kReadOnly), 2);
    return;
  }
  if (shown_rows() == 0) {
    // In an empty table editing begins a new record. If adding is not allowed, append_record has
    // told the user and appending_ stays false.
    append_record();
    if (!appending_) return;
  }
  bool deleted = false;
  std::vector<std::uint8_t> probe;
  // Deleted records are not edited. A row already in the buffer passed this test earlier, so it is
  // not read again.
  if (!(buffer_loaded_ && buffer_row_ == view_->row) && view_->read_row(view_->row, probe, &deleted) && deleted) {
    platform::host().beep();
    return;
  }
  // After append_record this returns at once, because the new row is already the loaded one.
  load_buffer();
  const GridColumn& c = view_->columns()[static_cast<std::size_t>(column)];
  const Structure& s = view_->structure();
  const Field f = s.field(c.field);
  if (!cell_editable(f)) {
    platform::host().beep();
    return;
  }
  keep_cursor_visible();
  draw();
  const std::uint32_t length = view_->table().length();
  std::string value = cell_text(s, c.field, buffer_.data(), length);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  // A text may be as long as its field. Other values get at least 24 characters, so they can be
  // typed longer than a narrow column; the cell then shows a part of them.
  const int field_length = is_text_type(f.type) ? std::max(1, f.size) : std::max({c.width, 24, static_cast<int>(value.size())});
  std::string edit = value.substr(0, static_cast<std::size_t>(field_length));
  edit.resize(static_cast<std::size_t>(field_length), ' ');
  const int x = cell_x(view_->column);
  // Row 0 inside the window is the heading, hence the 1.
  const int screen_row = 1 + static_cast<int>(view_->row - view_->top);
  const int width = std::max(1, std::min(c.width, inner_cols_ - x));
  const ui::FieldResult r = ui::edit_field(screen_row, x, edit, field_length,
                                           first_key ? static_cast<int>(first_key) : 0, -2, attr_edit_, width);
  // A negative length means that the field was given up, and the buffer stays as it was.
  if (r.length >= 0 && r.changed) {
    const CellRefusal refusal = store_cell_text(s, c.field, buffer_.data(), length, edit.substr(0, static_cast<std::size_t>(r.length)));
    if (refusal != CellRefusal::none) {
      if (refusal == CellRefusal::not_editable) platform::host().beep();
      else tell(title::kWarning, os::utf8_to_internal(refusal_message(refusal)), 2);
    } else if (buffer_ != saved_) {
      // Retyping the same value leaves buffer_ equal to saved_, so it causes no write.
      dirty_ = true;
    }
  }
  // A buffer without changes is let go, so the next draw reads the record from the table again. A
  // new record is kept even while it is still blank.
  if (!dirty_ && !appending_) discard_changes();
  // The key that left the field goes on as a key of the browser.
  switch (input::code_of(r.last_key)) {
    case input::kUp: case input::kDown: case input::kTab: case input::kShiftTab: case input::kPgUp: case input::kPgDn:
      // Down after typing therefore ends the field and moves on, and move_to_row writes the
      // changed record on the way.
      handle(r.last_key);
      break;
    default: break;
  }
}

void GridSession::append_record() {
  if (read_only_ || call_.options.has(kOptNoAppend)) {
    tell(title::kWarning, text(TextTable::messages, msg::kReadOnly), 2);
    return;
  }
  // The record being edited must be written or dropped first, since there is one buffer for both.
  if (buffer_loaded_ && !leave_row()) return;
  OpenTable& t = view_->table();
  buffer_.assign(t.length(), 0);
  // dBase records hold characters, so an empty one is made of blanks and not of zero bytes.
  if (t.file->kind() == TableKind::dbase) std::fill(buffer_.begin(), buffer_.end(), ' ');
  // The size test keeps out a record of another length. If the last added record is also at hand,
  // it replaces this one below.
  if (call_.options.has(kOptKeepBuffer) && t.record.size() == buffer_.size()) buffer_ = t.record;
  if (last_appended_.size() == buffer_.size()) buffer_ = last_appended_;  // the next record starts from the last
  saved_ = buffer_;
  appending_ = true;
  buffer_loaded_ = true;
  dirty_ = false;
  // One past the last row of the view, which shown_rows() counts as soon as appending_ is set.
  buffer_row_ = view_->row_count();
  view_->row = buffer_row_;
}

void GridSession::delete_or_restore() {
  // A new record that was not written is dropped without a question, as the table has nothing to
  // delete.
  if (appending_ && buffer_loaded_ && buffer_row_ == view_->row) {
    discard_changes();
    return;
  }
  if (view_->row >= view_->row_count()) return;
  if (read_only_ || call_.options.has(kOptNoDelete)) {
    tell(title::kWarning, text(TextTable::messages, msg::kReadOnly), 2);
    return;
  }
  // Pending changes are written before the deletion mark is touched; a refused write stops here.
  if (buffer_loaded_ && !leave_row()) return;
  std::vector<std::uint8_t> record;
  bool deleted = false;
  if (!view_->read_row(view_->row, record, &deleted)) return;
  const bool restore = deleted;
  if (!ask(restore ? title::kRestore : title::kDelete,
           text(TextTable::messages, restore ? msg::kRestoreRecord : msg::kDeleteRecord)))
    return;
  OpenTable& t = view_->table();
  const std::uint32_t n = view_->record_at(view_->row);
  if (t.takes_locks) lock_record(*t.file, n);
  try {
    // The same call deletes and restores: a record now deleted gets false. The lock is released on
    // the failing path as well, and the error goes on to the caller.
    t.file->set_deleted(n, !restore);
  } catch (...) {
    if (t.takes_locks) unlock_record(*t.file, n);
    throw;
  }
  if (t.takes_locks) unlock_record(*t.file, n);
  if (!restore && call_.options.has(kOptShowDeleted)) view_->rebuild();
}

void GridSession::click(std::uint32_t key) {
  int x = 0, y = 0;
  input::mouse_position(x, y);
  const screen::Screen& s = screen::screen();
  const screen::Window& w = screen::current_window();
  // Turns pixels into cells; the max guards against dividing by zero.
  const int row = (y - w.inner.top) / std::max(1, s.unit_h);
  const int col = (x - w.inner.left) / std::max(1, s.unit_w);
  // The upper and left edges are tested in pixels because division rounds towards zero: 3 pixels
  // above the window with 8-pixel cells would count as row 0.
  if (y < w.inner.top || x < w.inner.left || row >= inner_rows_ || col >= inner_cols_) return;
  const std::vector<int> visible = view_->visible_columns();
  for (const Placed& p : placed_columns()) {
    if (col < p.x || col >= p.x + p.width) continue;
    const int index = static_cast<int>(std::find(visible.begin(), visible.end(), p.column) - visible.begin());
    if (row == 0) {
      // A click on a heading sorts by it: ascending, then descending, then not at all.
      view_->column = index;
      menu_command(view_->columns()[static_cast<std::size_t>(p.column)].sort == 1 ? 203 : 202);
      return;
    }
    if (row >= 1 && row <= data_rows_) {
      // Screen row 1 shows the view's row top: with top 20, a click on row 3 goes to row 22.
      move_to_row(static_cast<std::int64_t>(view_->top) + row - 1);
      view_->column = index;
    }
    return;
  }
  (void)key;
}

// ---- keys ----

bool GridSession::handle(std::uint32_t key) {
  const std::int64_t row = view_->row;
  const std::int64_t page = data_rows_;
  // Mapped keys run their action. Those without one go on below, where a left click is placed and
  // a printable character starts editing. The result false ends run().
  const int action = grid_action(key);
  switch (action) {
    case kActUp: move_to_row(row - 1); return true;
    case kActDown: move_to_row(row + 1); return true;
    case kActLeft: move_column(view_->column - 1); return true;
    case kActRight: move_column(view_->column + 1); return true;
    case kActPageUp: move_to_row(row - page); return true;
    case kActPageDown: move_to_row(row + page); return true;
    case kActFirstColumn: move_column(0); return true;
    case kActLastColumn: move_column(view_->visible_count() - 1); return true;
    case kActFirstRow: move_to_row(0); return true;
    case kActLastRow: move_to_row(static_cast<std::int64_t>(shown_rows()) - 1); return true;
    case kActScrollUp: move_to_row(row - 3); return true;
    case kActScrollDown: move_to_row(row + 3); return true;
    case kActEdit: edit_cell(0); return true;
    case kActAppend: append_record(); return true;
    case kActDelete: delete_or_restore(); return true;
    case kActMenu:
      if (call_.options.menu_enabled()) open_menu();
      // A menu command can set quit_, which ends the browser from here.
      return !quit_;
    case kActInfo: show_column_info(); return true;
    case kActWrite:
      if (buffer_loaded_ && dirty_) write_buffer();
      return true;
    case kActUndo: discard_changes(); return true;
    // leave() returns false when the user stays or a write is refused, and the loop then goes on.
    case kActQuit: return !leave();
    case kActNone: break;
    default:
      menu_command(action);
      return !quit_;
  }
  const std::uint32_t code = input::code_of(key);
  if (code == input::kLeftButton) click(key);
  else if (printable(code) && !(key & input::kGestureFlag)) edit_cell(code);
  return true;
}

bool GridSession::leave() {
  if (buffer_loaded_ && dirty_) {
    const int answer = ui::message_box(text(TextTable::titles, title::kQuit), text(TextTable::messages, msg::kDiscardChanges), 3, 5, 1);
    if (answer == 2) return false;                     // Cancel: stay
    if (answer == 7 && !write_buffer()) return false;  // No: the changes are written first
    // Reached after Yes, or after a successful write; in the second case the buffer has already
    // been let go and this changes nothing.
    discard_changes();
  }
  // The layout is settled after the record, so a cancelled exit does not ask about it.
  if (layout_dirty_ && !call_.options.has(kOptNoLayoutSave) &&
      ask(title::kSave, text(TextTable::messages, msg::kSaveLayout)))
    save_layout();
  return true;
}

bool GridSession::save_layout() {
  // Columns and conditions change in view_ during the session and are copied back here, because
  // the file is written from layout_.
  layout_.columns = view_->columns();
  layout_.fixed = view_->fixed;
  layout_.negated = view_->negated();
  layout_.user_condition = view_->user_condition();
  const screen::Window& w = screen::current_window();
  const screen::Screen& s = screen::screen();
  // Pixels become whole cells and then tenths: 83 pixels with 8-pixel cells give 10, stored as
  // 100, which open_window divides by 10 again.
  layout_.top = w.outer.top / std::max(1, s.unit_h) * 10;
  layout_.left = w.outer.left / std::max(1, s.unit_w) * 10;
  layout_.height = w.outer.height() / std::max(1, s.unit_h) * 10;
  layout_.width = w.outer.width() / std::max(1, s.unit_w) * 10;
  if (!write_layout_file(layout_path_, layout_)) {
    // Raising here leaves layout_dirty_ set, so the layout still counts as unsaved.
    raise_error(kErrCannotWrite, call_.target.layout);
  }
  layout_dirty_ = false;
  return true;
}

unsigned GridSession::run() {
  open_window();
  // Runs before the first draw() of the loop; edit_cell draws the window itself before it opens
  // the field.
  if (call_.options.has(kOptEditFirst)) edit_cell(0);
  unsigned last = 0;
  for (;;) {
    draw();
    const auto key = lang::read_key();
    if (!key) {  // the window was closed: unsaved changes are given up
      discard_changes();
      return 0;
    }
    last = *key;
    if (!handle(*key)) break;
  }
  return last;
}

unsigned run_grid(const GridCall& call) {
  // The session's destructor closes the window and the table, also when run() throws.
  GridSession session(call);
  return session.run();
}

}  // namespace telun::data::views
