// grid_output.cpp — the grid as text: printed (to the print file until a printer channel
// takes it), previewed, copied to the clipboard, and the screen printed.
#include <algorithm>

#include "data/field_types.h"
#include "data/field_values.h"
#include "data/views/grid_cell_input.h"
#include "data/views/grid_session.h"
#include "platform/host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "screen/screen_dump.h"
#include "shell/run_error.h"
#include "ui/choice_list.h"

namespace telun::data::views {
namespace {

// Builds the visible columns as padded text lines and sends them to a file, a list box or the
// clipboard. Printing, preview and copying share one line builder, whose two flags choose the rows
// and the printed form; the screen print redraws and dumps the screen instead. Printing and the
// screen print write to the same file name, which the printer choice changes for the rest of the
// session. With the no-print option set, each output command only beeps.
std::string cell(std::string text, int width, bool right) { return fit_cell(std::move(text), std::max(1, width), right); }

std::string without_trailing_blanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Lines are converted to UTF-8 one by one and end in a bare line feed. The file name is internal
// text too, so it is converted before it becomes a host path, but the error gets it in its
// internal form.
void write_lines(const std::string& internal_name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += os::internal_to_utf8(l) + "\n";
  if (!os::write_file(os::host_path(os::internal_to_utf8(internal_name)), text))
    raise_error(kErrCannotWrite, internal_name);
}

}  // namespace

std::vector<std::string> GridSession::grid_lines(bool all_rows, bool with_sums) {
  std::vector<std::string> lines;
  const Structure& s = view_->structure();
  const std::vector<int> visible = view_->visible_columns();
  const std::uint32_t length = view_->table().length();
  std::string head, rule;
  for (const int i : visible) {
    const GridColumn& c = view_->columns()[static_cast<std::size_t>(i)];
    if (!head.empty()) head += ' ', rule += ' ';
    head += cell(c.title, c.width, false);
    // The rule has the widths and gaps of the cells below it: columns 3 and 5 wide give `---
    // -----`.
    rule += std::string(static_cast<std::size_t>(std::max(1, c.width)), '-');
  }
  // with_sums means the printed form as a whole: heading and blank line here, no deleted records,
  // and totals at the end.
  if (with_sums) {
    lines.push_back(layout_.heading);
    lines.emplace_back();
  }
  lines.push_back(without_trailing_blanks(head));
  lines.push_back(rule);
  // Indexed by position among the visible columns, not by column index, as is `decimals`.
  std::vector<std::int64_t> sums(visible.size(), 0);
  std::vector<int> decimals(visible.size(), 0);
  bool any_sum = false;
  const std::uint32_t first = all_rows ? 0 : view_->top;
  // With top 40, 20 data rows and 50 rows shown, the window part is rows 40 to 49.
  const std::uint32_t end = all_rows ? shown_rows() : std::min(shown_rows(), view_->top + static_cast<std::uint32_t>(data_rows_));
  std::vector<std::uint8_t> record;
  for (std::uint32_t r = first; r < end; ++r) {
    bool deleted = false;
    // Rows come as shown, so the row being edited gives its unsaved buffer. Deleted records are
    // left out before the sums, so they cannot add to a total.
    if (!shown_record(r, record, &deleted) || (deleted && with_sums)) continue;
    std::string line;
    for (std::size_t k = 0; k < visible.size(); ++k) {
      const GridColumn& c = view_->columns()[static_cast<std::size_t>(visible[k])];
      const Field f = s.field(c.field);
      if (k) line += ' ';
      line += cell(cell_text(s, c.field, record.data(), length), c.width, cell_right_aligned(f));
      if (with_sums && c.print_sum)
        if (const auto v = get_number(f, record.data(), length)) {
          any_sum = true;
          // Adds scaled integers: 12.50 and 3.25 are 1250 and 325, giving 1575 with two decimals.
          // This relies on a field having the same decimals in each record.
          sums[k] += v->value;
          decimals[k] = v->decimals;
        }
    }
    lines.push_back(without_trailing_blanks(line));
  }
  // The totals line appears only when at least one number was added; columns without a sum are
  // filled with blanks to keep the rest aligned.
  if (with_sums && any_sum) {
    lines.push_back(rule);
    std::string line;
    for (std::size_t k = 0; k < visible.size(); ++k) {
      const GridColumn& c = view_->columns()[static_cast<std::size_t>(visible[k])];
      if (k) line += ' ';
      line += c.print_sum ? cell(scaled_text(Scaled{sums[k], decimals[k]}), c.width, true)
                          : std::string(static_cast<std::size_t>(std::max(1, c.width)), ' ');
    }
    lines.push_back(without_trailing_blanks(line));
  }
  return lines;
}

void GridSession::print(bool preview) {
  if (call_.options.has(kOptNoPrint)) return platform::host().beep();
  const std::vector<std::string> lines = grid_lines(true, true);
  if (!preview) {
    write_lines(printer_file_, lines);
    tell(title::kPrinter, text(TextTable::messages, msg::kWrittenTo) + printer_file_);
    return;
  }
  ui::ChoiceHeader h;
  h.title = layout_.heading;
  h.height = screen::screen().rows;
  h.width = screen::screen().columns;
  h.row = 0, h.col = 0;
  // The callback refers to `lines`, which lives until this call returns. The choice itself is not
  // used.
  ui::choose_from_list(h, static_cast<int>(lines.size()), [&lines](int i) { return lines[static_cast<std::size_t>(i)]; });
}

void GridSession::print_screen() {
  if (call_.options.has(kOptNoPrint)) return platform::host().beep();
  // Drawn first, so that the dump shows the session's present state.
  draw();
  std::string text = screen::dump_text();
  if (!os::write_file(os::host_path(os::internal_to_utf8(printer_file_)), text)) raise_error(kErrCannotWrite, printer_file_);
  // `this->` is needed because the local string hides the method `text`.
  tell(title::kPrinter, this->text(TextTable::messages, msg::kWrittenTo) + printer_file_);
}

// Copies just the rows in the window, without heading or totals and with deleted records kept;
// lines end in CR LF, unlike the print file.
void GridSession::copy_to_clipboard() {
  if (call_.options.has(kOptNoPrint)) return platform::host().beep();
  std::string utf8;
  for (const std::string& line : grid_lines(false, false)) utf8 += os::internal_to_utf8(line) + "\r\n";
  platform::host().set_clipboard(utf8);
  tell(title::kInfo, text(TextTable::messages, msg::kCopied));
}

void GridSession::choose_printer() {
  // Esc or an empty line keeps the former name.
  if (const auto name = ask_line(text(TextTable::prompts, prompt::kPrinter), printer_file_, 60); name && !name->empty())
    printer_file_ = *name;
}

}  // namespace telun::data::views
