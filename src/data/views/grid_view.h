// grid_view.h — the browser's view state apart from the screen: the columns, the rows the
// conditions and the sorting leave (as record numbers), the current cell and the record
// being edited.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/table_conditions.h"
#include "data/table_vars.h"

namespace telun::data::views {

struct ColumnCondition {
  enum class Kind { none, equal, contains, one_of };
  Kind kind = Kind::none;
  std::vector<std::string> values;  // internal text as the cell shows it
  bool negated = false;
  bool active() const { return kind != Kind::none; }
};

struct GridColumn {
  int field = 0;             // in the table's structure
  std::string name;          // the field's name
  std::string title;
  int width = 0;             // cells
  bool hidden = false;
  int sort = 0;              // 0 none, 1 ascending, 2 descending
  int sort_rank = 0;         // among the sorted columns, 1 first
  ColumnCondition condition;
  bool print_sum = false;
};

struct ColumnStatistics {
  bool numeric = false;
  std::int64_t sum = 0, minimum = 0, maximum = 0;  // scaled by `decimals`
  int decimals = 0;
  std::uint32_t matching = 0, total = 0;
  bool overflow = false;
};

class GridView {
 public:
  // The table stays open for the view's life; `global` is the program's condition ("" none).
  GridView(OpenTable& table, std::vector<GridColumn> columns, const std::string& global, bool hide_deleted);

  OpenTable& table() { return table_; }
  const Structure& structure() const { return table_.file->structure(); }
  std::vector<GridColumn>& columns() { return columns_; }
  const std::vector<GridColumn>& columns() const { return columns_; }
  // The default columns: every user field with its name as title and its display width.
  static std::vector<GridColumn> default_columns(const Structure& s);

  // Rows after the conditions and the sorting.
  std::uint32_t row_count() const { return identity_ ? count_ : static_cast<std::uint32_t>(rows_.size()); }
  std::uint32_t record_at(std::uint32_t row) const { return identity_ ? row + 1 : rows_[row]; }
  // The row showing record n, or -1.
  std::int64_t row_of_record(std::uint32_t n) const;
  // Reads the record of a row (false when it is gone); `deleted` tells its state.
  bool read_row(std::uint32_t row, std::vector<std::uint8_t>& out, bool* deleted = nullptr);
  // Records read since the view was made (benchmarks report it).
  std::uint64_t records_read() const { return records_read_; }

  // Rebuilds the rows from the conditions and the sorting. False when no record satisfies the
  // conditions (the caller then puts the previous conditions back and rebuilds again).
  bool rebuild();
  // The count again from the table header (after appends by this or other stations).
  void refresh_count();

  // Conditions.
  void set_user_condition(const std::string& text);  // "" none; raises the compiler's error
  const std::string& user_condition() const { return user_text_; }
  bool negated() const { return negated_; }
  void set_negated(bool on) { negated_ = on; }
  bool any_condition() const;
  // Whether a record satisfies the program's condition, and the user's (columns, builder, negation).
  bool global_holds(const std::uint8_t* record);
  bool user_holds(const std::uint8_t* record);
  // The condition of a column as text ("= Praha").
  std::string condition_text(const GridColumn& c, const std::vector<std::string>& names) const;

  // Sorting: the column joins the sorted ones last (or keeps its rank), direction 1 or 2.
  void sort_by(int column, int direction);
  void unsort(int column);
  void unsort_all();

  // Columns on screen: the visible ones in order.
  std::vector<int> visible_columns() const;
  std::vector<int> hidden_columns() const;
  int visible_count() const { return static_cast<int>(visible_columns().size()); }

  // Distinct cell texts of a column over the rows (sorted), at most `limit`.
  std::vector<std::string> distinct_values(int column, std::size_t limit);
  ColumnStatistics statistics(int column);
  // Widest text of a column over the rows shown from `first` (`rows` of them), title included.
  int widest(int column, std::uint32_t first, std::uint32_t rows);

  // The cell and the scroll position.
  std::uint32_t row = 0;         // current row
  int column = 0;                // index into visible_columns()
  std::uint32_t top = 0;         // first row shown
  int first_scrolled = 0;        // first visible column shown after the fixed ones
  int fixed = 0;                 // leading visible columns that do not scroll

 private:
  // A column condition made ready for records: text fields compared as their bytes, numbers
  // as their values, other fields as the cell's text.
  struct ColumnTest {
    const GridColumn* column = nullptr;
    Field field;
    enum class How { text, number, cell } how = How::cell;
    std::vector<std::string> texts;      // trimmed (folded for `contains`)
    std::vector<std::int64_t> numbers;   // at the field's decimal places
  };
  void compile_tests();
  bool passes(const std::uint8_t* record);
  bool user_holds_compiled(const std::uint8_t* record);
  bool test_holds(const ColumnTest& t, const std::uint8_t* record) const;

  OpenTable& table_;
  std::vector<GridColumn> columns_;
  std::unique_ptr<TableCondition> global_, user_;
  std::string global_text_, user_text_;
  bool negated_ = false;
  bool hide_deleted_ = false;
  bool identity_ = true;
  std::uint32_t count_ = 0;
  std::vector<std::uint32_t> rows_;
  std::uint64_t records_read_ = 0;
  std::vector<std::uint8_t> scratch_;
  std::vector<ColumnTest> tests_;
};

}  // namespace telun::data::views
