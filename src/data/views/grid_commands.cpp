// grid_commands.cpp — the commands of the browser menu: sorting, column conditions,
// columns, statistics, the title and the layout.
#include <algorithm>
#include <cstdio>

#include "data/field_types.h"
#include "data/condition_builder.h"
#include "data/field_values.h"
#include "data/view_conditions.h"
#include "data/views/grid_cell_input.h"
#include "data/views/grid_session.h"
#include "input/key_codes.h"
#include "lang/vm/interactive.h"
#include "lang/vm/run_error.h"
#include "platform/host.h"
#include "platform/os/text.h"
#include "screen/screen.h"
#include "shell/run_error.h"
#include "ui/choice_list.h"
#include "ui/dialogs.h"
#include "ui/line_field.h"

namespace telun::data::views {
namespace {

// Separates the lines inside the box texts that show_column_info and the statistics command pass
// to tell.
constexpr char kLineBreak = 18;

// Removes blanks at both ends, so that the padding of a cell does not become part of a condition's
// value.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return s.substr(a);
}

std::string scaled(std::int64_t v, int decimals) { return scaled_text(Scaled{v, decimals}); }

// A list's header: as high as its items need, at most the screen.
ui::ChoiceHeader list_header(std::string title, std::size_t items) {
  ui::ChoiceHeader h;
  h.title = std::move(title);
  // Two rows are added to the items: 5 items ask for 7 rows, while 40 items on a 25-row screen get
  // 25.
  h.height = static_cast<int>(std::min<std::size_t>(items + 2, static_cast<std::size_t>(screen::screen().rows)));
  return h;
}

}  // namespace

// The grid's columns for the condition builder: Left and Right (and Tab) move among the
// visible columns on the current row; any other key goes back to the builder.
class GridBuilderView : public BuilderView {
 public:
  explicit GridBuilderView(GridSession& session) : session_(session) {}
  // Writes field only when a key goes back to the builder; when no key could be read it returns 0
  // and leaves field as it was.
  unsigned navigate(int& field) override {
    for (;;) {
      session_.draw();
      const auto key = lang::read_key();
      if (!key) return 0;
      const unsigned code = input::code_of(*key);
      GridView& v = session_.view();
      // v.column is a position among the visible columns, not an index into columns(). It stops at
      // the first and last one without wrapping round.
      if (code == input::kLeft || code == input::kShiftTab) v.column = std::max(0, v.column - 1);
      else if (code == input::kRight || code == input::kTab) v.column = std::min(v.visible_count() - 1, v.column + 1);
      else {
        field = v.column;
        return code;
      }
    }
  }
  // Three numberings meet here: index is the position among visible columns, visible[index] the
  // place in columns(), and c.field the field number in the structure.
  BuilderField field(int index) override {
    GridView& v = session_.view();
    const std::vector<int> visible = v.visible_columns();
    // An index out of range is pulled to the nearest visible column. This needs at least one
    // visible column, which the hiding commands 109 and 204 preserve by refusing to hide the last.
    const GridColumn& c = v.columns()[static_cast<std::size_t>(visible[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(visible.size()) - 1))])];
    const Field f = v.structure().field(c.field);
    BuilderField out;
    out.name = c.name;
    out.type = f.type;
    out.subtype = f.subtype;
    // Counted from the top row shown: with top 10 and row 12 the result is 3. The row must not lie
    // above top, as both are unsigned.
    out.row = 1 + static_cast<int>(v.row - v.top);
    out.column = session_.cell_x(index);
    out.width = c.width;
    // The builder gets the texts of the value list without their codes, the same texts that
    // cell_text shows.
    for (const auto& [code, text] : v.structure().value_list(c.field)) out.choices.push_back(text);
    return out;
  }
  // Nothing to do, since navigate draws the grid again before each key it reads.
  void refill() override {}

 private:
  GridSession& session_;
};

// The caller changes the conditions in the view first and passes the state from before the change;
// when the rebuild fails, that state is put back. The result is true in both cases, so it does not
// tell whether the new conditions held.
bool GridSession::apply_conditions(const std::vector<GridColumn>& previous_columns, const std::string& previous_user,
                                   bool previous_negated) {
  // The record number is taken before the rebuild, because the rebuild can move the record to
  // another row or drop it. 0 stands for no record, as in an empty view.
  const std::uint32_t record = view_->row < view_->row_count() ? view_->record_at(view_->row) : 0;
  discard_changes();
  if (!view_->rebuild()) {
    tell(title::kCondition, text(TextTable::messages, msg::kNoMatch), 2);
    // All columns are restored as a whole, so a command that cleared several conditions is undone
    // as completely as one that changed a single column.
    view_->columns() = previous_columns;
    try {
      view_->set_user_condition(previous_user);
    } catch (...) {
      // If the earlier text is refused as well, the user condition is dropped, so the exception
      // does not leave the restore half done.
      view_->set_user_condition("");
    }
    view_->set_negated(previous_negated);
    // Comes after columns, user condition and negation are all back, since the rows must be built
    // from the complete earlier state.
    view_->rebuild();
  } else {
    layout_changed();
  }
  const std::int64_t row = record ? view_->row_of_record(record) : -1;
  // A record that no longer meets the conditions has no row; the cursor then goes to the first
  // one.
  view_->row = row >= 0 ? static_cast<std::uint32_t>(row) : 0;
  view_->top = 0;
  return true;
}

// Keeps the cursor on its record while the rows change order. The caller sets the sort keys before
// the call; there is no earlier state to go back to, unlike in apply_conditions.
bool GridSession::apply_sorting() {
  const std::uint32_t record = view_->row < view_->row_count() ? view_->record_at(view_->row) : 0;
  discard_changes();
  view_->rebuild();
  const std::int64_t row = record ? view_->row_of_record(record) : -1;
  view_->row = row >= 0 ? static_cast<std::uint32_t>(row) : 0;
  // Puts the row near the middle of the window: with 20 data rows, row 35 gives top 25. Rows up to
  // 10 give top 0, and the comparison keeps the unsigned subtraction from going below zero.
  view_->top = view_->row > static_cast<std::uint32_t>(data_rows_ / 2) ? view_->row - data_rows_ / 2 : 0;
  layout_changed();
  return true;
}

void GridSession::show_column_info() {
  const int column = current_column();
  if (column < 0) return;
  const GridColumn& c = view_->columns()[static_cast<std::size_t>(column)];
  const Field f = view_->structure().field(c.field);
  std::string box = text(TextTable::info, info::kInternalName) + c.name + kLineBreak + text(TextTable::info, info::kType) +
                    os::utf8_to_internal(std::string(browser_category(f.type))) + kLineBreak;
  // Collected in the order of the comparison codes from kEqual to kNot, so the name of kEqual is
  // at index 0 when condition_text uses the list.
  std::vector<std::string> names;
  for (int i = cmp::kEqual; i <= cmp::kNot; ++i) names.push_back(text(TextTable::compare, i));
  box += text(TextTable::info, info::kCondition) +
         (c.condition.active() ? view_->condition_text(c, names) : text(TextTable::info, info::kNone)) + kLineBreak;
  // The numbers are those that commands 202 and 203 pass to sort_by: 1 ascending, 2 descending;
  // anything else shows as not sorted.
  box += text(TextTable::info, info::kSorting) +
         (c.sort == 1 ? text(TextTable::info, info::kAscending)
          : c.sort == 2 ? text(TextTable::info, info::kDescending) : text(TextTable::info, info::kNone));
  tell(title::kInfo, box);
}

// Items with code 0 are headings: they are shown without the indent and the cursor starts below
// them.
void GridSession::open_menu() {
  const std::vector<GridMenuItem> items = parse_grid_menu(grid_menu_text());
  if (items.empty()) return;
  ui::ChoiceHeader h = list_header("GRD", items.size());
  // Positions in the list header and in the result count from 1, while the callback gets an index
  // from 0; hence the subtractions of 1 around them.
  int current = 1;
  while (current <= static_cast<int>(items.size()) && items[static_cast<std::size_t>(current) - 1].code == 0) ++current;
  h.current = current;
  const ui::ChoiceResult r = ui::choose_from_list(h, static_cast<int>(items.size()), [&items](int i) {
    const GridMenuItem& item = items[static_cast<std::size_t>(i)];
    return item.code ? "  " + item.title : item.title;
  });
  if (r.chosen <= 0) return;
  const int code = items[static_cast<std::size_t>(r.chosen) - 1].code;
  // A heading can be picked too, but its code 0 runs nothing.
  if (code == 400) quit_ = leave();
  else if (code) menu_command(code);
}

// Carries out one command by its number. Commands on a column work on the current one and do
// nothing when there is none; the condition commands change the view directly and leave the
// rebuild, and the way back, to apply_conditions.
void GridSession::menu_command(int code) {
  const int column = current_column();
  std::vector<GridColumn>& columns = view_->columns();
  // Points into the view's own vector, so it must not be used after a command erases or inserts
  // columns, as 205 does.
  GridColumn* c = column >= 0 ? &columns[static_cast<std::size_t>(column)] : nullptr;
  // This copy and the two values below are taken before any command touches the view;
  // apply_conditions needs them to undo conditions that cannot be applied.
  const std::vector<GridColumn> before = columns;
  const std::string user_before = view_->user_condition();
  const bool negated_before = view_->negated();
  const std::uint32_t length = view_->table().length();
  // Replaces the column's whole condition, so an earlier negation is dropped with it.
  auto set_condition = [&](ColumnCondition::Kind kind, std::vector<std::string> values) {
    if (!c) return;
    c->condition.kind = kind;
    c->condition.values = std::move(values);
    c->condition.negated = false;
    apply_conditions(before, user_before, negated_before);
  };
  // Gives no value when there is no current column or no record at the row. A blank cell is
  // different: it gives "", which command 301 uses as a value to compare with.
  auto current_value = [&]() -> std::optional<std::string> {
    std::vector<std::uint8_t> record;
    if (!c || !shown_record(view_->row, record)) return std::nullopt;
    return trimmed(cell_text(view_->structure(), c->field, record.data(), length));
  };
  switch (code) {
    // ---- sorting ----
    case 103: view_->unsort_all(); apply_sorting(); return;
    // The comma joins both calls into one statement under the if; written as two statements, the
    // sorting would run without a column.
    case 207: if (c) view_->unsort(column), apply_sorting(); return;
    case 202: case 203: if (c) view_->sort_by(column, code == 202 ? 1 : 2), apply_sorting(); return;
    // ---- conditions ----
    case 102:
      // Conditions have three sources, the columns, the user condition and the global negation;
      // all three are cleared before the single rebuild.
      for (GridColumn& each : columns) each.condition = ColumnCondition{};
      view_->set_user_condition("");
      view_->set_negated(false);
      apply_conditions(before, user_before, negated_before);
      return;
    case 108:
      view_->set_negated(!view_->negated());
      // apply_conditions returns true even after it has restored the old state, so the comparison
      // with negated_before decides whether the switch held and a message is due.
      if (apply_conditions(before, user_before, negated_before) && view_->negated() != negated_before)
        tell(title::kCondition, text(TextTable::messages, view_->negated() ? msg::kGlobalNegation : msg::kConditionOff));
      return;
    case 206: case 308:
      if (c) c->condition = ColumnCondition{}, apply_conditions(before, user_before, negated_before);
      return;
    case 210:
      // Only an active condition can be negated; negating twice gives the first condition again.
      if (c && c->condition.active()) c->condition.negated = !c->condition.negated, apply_conditions(before, user_before, negated_before);
      return;
    case 301:
      if (const auto v = current_value()) set_condition(ColumnCondition::Kind::equal, {*v});
      return;
    case 302: {
      const auto v = current_value();
      if (!v) return;
      // An empty part changes nothing. The part is not trimmed, so blanks at its ends take part in
      // the match.
      if (const auto part = ask_line(text(TextTable::prompts, prompt::kMarkSubstring), *v); part && !part->empty())
        set_condition(ColumnCondition::Kind::contains, {*part});
      return;
    }
    case 303:
      if (!c) return;
      // Unlike the substring above, an empty answer is accepted here and asks for cells equal to
      // "".
      if (const auto v = ask_line(text(TextTable::prompts, prompt::kEnterValue), "")) set_condition(ColumnCondition::Kind::equal, {trimmed(*v)});
      return;
    case 306: {
      if (!c) return;
      const std::vector<std::string> values = view_->distinct_values(column, 5000);
      ui::ChoiceHeader h = list_header(text(TextTable::prompts, prompt::kPickValue), values.size());
      h.hint = text(TextTable::prompts, prompt::kEscNothing);
      h.search = true;
      const ui::ChoiceResult r = ui::choose_from_list(h, static_cast<int>(values.size()), [&values](int i) {
        return values[static_cast<std::size_t>(i)];
      });
      if (r.chosen > 0) set_condition(ColumnCondition::Kind::equal, {values[static_cast<std::size_t>(r.chosen) - 1]});
      return;
    }
    case 307: {
      // The condition builder over the grid's columns; its text becomes the user condition.
      GridBuilderView fields(*this);
      // The builder works on a separate ViewConditions that starts from the present user
      // condition, so the user goes on from it. A RunError in any of these steps is shown and ends
      // the command before the rows are rebuilt.
      try {
        ViewConditions conditions(view_->table());
        conditions.set_user(view_->user_condition());
        build_condition(fields, conditions);
        view_->set_user_condition(conditions.user().text());
      } catch (const RunError& e) {
        tell(title::kCondition, std::to_string(e.number) + " " + lang::message_text(e.number) + " " + e.detail, 4);
        return;
      }
      apply_conditions(before, user_before, negated_before);
      return;
    }
    // ---- columns ----
    case 110: case 209: {
      // Widths are measured over the rows on the screen, from top on, so a wider value further
      // down can still be cut after scrolling.
      const std::uint32_t shown = static_cast<std::uint32_t>(data_rows_);
      if (code == 209 && c) c->width = view_->widest(column, view_->top, shown);
      if (code == 110)
        for (const int i : view_->visible_columns()) columns[static_cast<std::size_t>(i)].width = view_->widest(i, view_->top, shown);
      layout_changed();
      return;
    }
    case 201:
      if (!c) return;
      if (const auto t = ask_line(text(TextTable::prompts, prompt::kColumnTitle), c->title, 40); t && !t->empty()) {
        c->title = *t;
        layout_changed();
      }
      return;
    case 107:
      // Fixes the columns from the first up to the current one: on position 2 the count becomes 3.
      // The same command on the same column sets it back to 0; on another column it moves the
      // limit there.
      view_->fixed = view_->fixed == view_->column + 1 ? 0 : view_->column + 1;
      layout_changed();
      return;
    case 204:
      if (!c) return;
      if (view_->visible_count() <= 1) {
        tell(title::kHideColumn, text(TextTable::messages, msg::kCannotHideAll), 2);
        return;
      }
      // The column stays in the vector with its condition and sorting, so 205 can bring it back as
      // it was.
      c->hidden = true;
      layout_changed();
      return;
    case 109: {
      const std::vector<int> visible = view_->visible_columns();
      ui::ChoiceHeader h = list_header(text(TextTable::prompts, prompt::kHideColumns), visible.size());
      h.marking = true;
      const ui::ChoiceResult r = ui::choose_from_list(h, static_cast<int>(visible.size()), [&](int i) {
        return columns[static_cast<std::size_t>(visible[static_cast<std::size_t>(i)])].title;
      });
      // The marks refer to positions in the visible list and are turned into indexes of columns
      // here. With nothing marked, the item chosen with the cursor is hidden instead.
      std::vector<int> hide;
      for (std::size_t i = 0; i < r.marked.size(); ++i)
        if (r.marked[i]) hide.push_back(visible[i]);
      if (hide.empty() && r.chosen > 0) hide.push_back(visible[static_cast<std::size_t>(r.chosen) - 1]);
      if (hide.empty()) return;
      // Checked before any flag is set, so a refusal leaves all the columns shown.
      if (hide.size() >= visible.size()) {
        tell(title::kHideColumn, text(TextTable::messages, msg::kCannotHideAll), 2);
        return;
      }
      for (const int i : hide) columns[static_cast<std::size_t>(i)].hidden = true;
      layout_changed();
      return;
    }
    case 205: {
      const std::vector<int> hidden = view_->hidden_columns();
      if (hidden.empty()) {
        tell(title::kInsertColumn, text(TextTable::messages, msg::kNoHidden), 2);
        return;
      }
      ui::ChoiceHeader h = list_header(text(TextTable::titles, title::kInsertColumn), hidden.size());
      const ui::ChoiceResult r = ui::choose_from_list(h, static_cast<int>(hidden.size()), [&](int i) {
        return columns[static_cast<std::size_t>(hidden[static_cast<std::size_t>(i)])].title;
      });
      if (r.chosen <= 0) return;
      // The column comes back in front of the current one.
      GridColumn back = columns[static_cast<std::size_t>(hidden[static_cast<std::size_t>(r.chosen) - 1])];
      // Changed in a copy, because the original is erased next to free its old place.
      back.hidden = false;
      columns.erase(columns.begin() + hidden[static_cast<std::size_t>(r.chosen) - 1]);
      // The end of the list is the place used when there is no current column.
      std::size_t at = columns.size();
      if (column >= 0) {
        // The erase may have shifted the current column, so it is found again by its name from the
        // earlier copy. With A, hidden B and current C, C moves from 2 to 1 and B goes in at 1,
        // giving A, B, C.
        const std::string& name = before[static_cast<std::size_t>(column)].name;
        for (std::size_t i = 0; i < columns.size(); ++i)
          if (columns[i].name == name) at = i;
      }
      columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(at), std::move(back));
      layout_changed();
      return;
    }
    case 208: {
      if (!c) return;
      const ColumnStatistics st = view_->statistics(column);
      std::string box = c->title + kLineBreak;
      // Sum and extremes are shown only for a numeric column with at least one matching row; the
      // two counts below appear for any column.
      if (st.numeric && st.matching) {
        // A sum that overflowed is replaced by "*", while maximum and minimum are still shown.
        box += text(TextTable::statistics, stat::kSum) + " " + (st.overflow ? std::string("*") : scaled(st.sum, st.decimals)) + kLineBreak;
        box += text(TextTable::statistics, stat::kMaximum) + " " + scaled(st.maximum, st.decimals) + kLineBreak;
        box += text(TextTable::statistics, stat::kMinimum) + " " + scaled(st.minimum, st.decimals) + kLineBreak;
      }
      box += text(TextTable::statistics, stat::kMatching) + " " + std::to_string(st.matching) + kLineBreak;
      box += text(TextTable::statistics, stat::kTotal) + " " + std::to_string(st.total);
      tell(title::kStatistics, box);
      return;
    }
    case 211: case 402:
      // One flag serves both commands: 211 sets print_sum for the column and 402 clears it.
      if (c) c->print_sum = code == 211, layout_changed();
      return;
    // ---- output ----
    case 403: choose_printer(); return;
    case 105: print(true); return;
    case 106: print(false); return;
    case 404: print_screen(); return;
    case 104: copy_to_clipboard(); return;
    // ---- the end ----
    case 101:
      // An empty or abandoned answer keeps the present heading.
      if (const auto t = ask_line(text(TextTable::prompts, prompt::kNewTitle), layout_.heading, 70); t && !t->empty()) {
        layout_.heading = *t;
        redraw_frame();
        layout_changed();
      }
      return;
    case 111:
      save_layout();
      return;
    case 400:
      // leave decides whether the browser ends: when it gives false, quit_ stays false.
      quit_ = leave();
      return;
    default:
      // A menu code without a case here only sounds the beep and leaves the view as it is.
      platform::host().beep();
      return;
  }
}

}  // namespace telun::data::views
