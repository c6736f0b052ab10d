// grid_view.cpp — the rows of the view: conditions, sorting, statistics.
#include "data/views/grid_view.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>

#include "data/collation.h"
#include "data/field_types.h"
#include "data/field_values.h"
#include "data/view_conditions.h"
#include "data/views/grid_cell_input.h"
#include "lang/value/letters.h"

namespace telun::data::views {
namespace {

// Decides which records of a table are shown and in what order, and answers questions about them.
// Column conditions are first compiled into tests; a rebuild then reads the records once, keeps
// those that pass and sorts them by keys gathered on the way. Without filter or sort no row list
// is held, and row r is simply record r + 1. Changes to conditions or sorting only alter settings:
// the rows follow at the next rebuild. The lists of values, statistics and widths read through the
// current rows.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return s.substr(a);
}

// Used on both the sought text and the cell, since a `contains` test matches only when both are
// folded alike.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(lang::fold_base_lower(static_cast<unsigned char>(c)));
  return out;
}

// A text field's bytes without the blanks (and zeros) around them.
std::string_view text_bytes(const Field& f, const std::uint8_t* record, std::uint32_t length) {
  // The size is cut to what the record still holds from the field's offset. The result points into
  // the record, so it is good only until that buffer is read into again.
  const auto at = static_cast<std::uint32_t>(f.byte_offset());
  const std::uint32_t size = std::min<std::uint32_t>(field_bytes(f), length > at ? length - at : 0);
  std::string_view cell(reinterpret_cast<const char*>(record) + at, size);
  while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\0')) cell.remove_suffix(1);
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  return cell;
}

// A sort key of one column: numbers as scaled integers, texts in their comparison form.
struct SortColumn {
  Field field;
  // The number of the field in the structure, not the column's position; cell_text needs it.
  int index = 0;
  // Chooses the store for the key: scaled integers when true, texts otherwise.
  bool numeric = false;
  bool descending = false;
};

}  // namespace

GridView::GridView(OpenTable& table, std::vector<GridColumn> columns, const std::string& global, bool hide_deleted)
    : table_(table), columns_(std::move(columns)), global_text_(global), hide_deleted_(hide_deleted) {
  // A record of zeros, used to ask whether a field yields a number at all.
  scratch_.assign(table_.length(), 0);
  if (!global_text_.empty()) {
    const std::string text = terminated_condition(global_text_);
    std::size_t pos = 0;
    global_ = std::make_unique<TableCondition>(table_, text, pos);
  }
  count_ = table_.file->count();
}

std::vector<GridColumn> GridView::default_columns(const Structure& s) {
  std::vector<GridColumn> out;
  for (int i = 0; i < s.user_field_count(); ++i) {
    const Field f = s.field(i);
    if (f.type == kComputed) continue;
    GridColumn c;
    // Kept separately because skipped computed fields make column positions and field numbers
    // drift apart.
    c.field = i;
    c.name = f.name;
    c.title = f.name;
    int width = f.width > 0 ? f.width : (is_text_type(f.type) ? f.size : 10);
    if (f.type == kDate || f.type == kDate14) width = std::max(width, 10);
    // At least as wide as the name and at most 40: a text of size 2 named `MESTO` gets 5, one of
    // size 60 gets 40. std::clamp needs the lower bound not to exceed 40.
    c.width = std::clamp(width, std::max<int>(1, static_cast<int>(f.name.size())), 40);
    out.push_back(std::move(c));
  }
  return out;
}

std::int64_t GridView::row_of_record(std::uint32_t n) const {
  // Record numbers start at 1 and rows at 0. With a row list the search has to be linear, as
  // sorting leaves the numbers in no order.
  if (identity_) return n >= 1 && n <= count_ ? std::int64_t(n) - 1 : -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == n) return static_cast<std::int64_t>(i);
  return -1;
}

bool GridView::read_row(std::uint32_t row, std::vector<std::uint8_t>& out, bool* deleted) {
  // Sized before the range test, so the buffer has the record length even when false is returned.
  // `deleted` is left untouched for a row out of range, so callers should set it first; a deleted
  // record still counts as read.
  out.resize(table_.length());
  if (row >= row_count()) return false;
  ++records_read_;
  const int state = table_.file->read(record_at(row), out.data());
  if (deleted) *deleted = state == kRecordDeleted;
  return state != kRecordMissing;
}

// Looks only at records past the old count. Rows already listed are neither tested nor sorted
// again, so a new record stands last, even in a sorted view, until the next rebuild.
void GridView::refresh_count() {
  table_.file->read_header();
  const std::uint32_t count = table_.file->count();
  if (identity_) {
    count_ = count;
    return;
  }
  // Records appended since the rows were built join at the end when they pass.
  compile_tests();
  std::vector<std::uint8_t> record(table_.length());
  for (std::uint32_t n = count_ + 1; n <= count; ++n) {
    ++records_read_;
    const int state = table_.file->read(n, record.data());
    if (state == kRecordMissing) break;
    if ((state == kRecordDeleted && hide_deleted_) || !passes(record.data())) continue;
    rows_.push_back(n);
  }
  count_ = count;
}

void GridView::set_user_condition(const std::string& text) {
  if (text.empty()) {
    user_.reset();
    user_text_.clear();
    return;
  }
  const std::string source = terminated_condition(text);
  std::size_t pos = 0;
  // Compiled before anything is assigned: should the compilation throw, the former condition and
  // its text both remain.
  auto compiled = std::make_unique<TableCondition>(table_, source, pos);
  user_ = std::move(compiled);
  user_text_ = text;
}

// The global condition is not counted, because negation must not act on it.
bool GridView::any_condition() const {
  if (user_) return true;
  return std::any_of(columns_.begin(), columns_.end(), [](const GridColumn& c) { return c.condition.active(); });
}

// Prepares each active column condition once, so that testing a record needs no parsing. The tests
// hold pointers into columns_ and must be compiled again after the columns or their conditions
// change, before passes() or user_holds_compiled() is used.
void GridView::compile_tests() {
  tests_.clear();
  const Structure& s = table_.file->structure();
  const std::uint32_t length = table_.length();
  for (const GridColumn& c : columns_) {
    if (!c.condition.active()) continue;
    ColumnTest t;
    t.column = &c;
    t.field = s.field(c.field);
    const bool contains = c.condition.kind == ColumnCondition::Kind::contains;
    // Value lists are compared by their text even if they yield a number. A `contains` test on a
    // number also works on text, since part of a number has no numeric meaning.
    const bool numeric = get_number(t.field, scratch_.data(), length).has_value() && t.field.type != kValueList;
    if (is_text_type(t.field.type)) t.how = ColumnTest::How::text;
    else if (numeric && !contains) t.how = ColumnTest::How::number;
    for (const std::string& v : c.condition.values) {
      if (t.how == ColumnTest::How::number) {
        // The typed value is stored into an empty record and read back, so it gets the very
        // scaling of the field's stored values and plain integers can be compared.
        std::vector<std::uint8_t> probe(length, 0);
        // If all values are refused, the list stays empty and the test fails for each record, or
        // holds for each when negated.
        if (store_cell_text(s, c.field, probe.data(), length, v) != CellRefusal::none) continue;  // never equal
        t.numbers.push_back(get_number(t.field, probe.data(), length)->value);
      } else {
        // Trimmed like the cell, and folded only for `contains`; equality stays sensitive to case.
        t.texts.push_back(contains ? folded(trimmed(v)) : trimmed(v));
      }
    }
    tests_.push_back(std::move(t));
  }
}

// One matching value is enough, so several values work as alternatives.
bool GridView::test_holds(const ColumnTest& t, const std::uint8_t* record) const {
  const ColumnCondition& condition = t.column->condition;
  const bool contains = condition.kind == ColumnCondition::Kind::contains;
  bool holds = false;
  switch (t.how) {
    case ColumnTest::How::number: {
      const auto v = get_number(t.field, record, table_.length());
      // A record without a number matches no value.
      holds = v && std::find(t.numbers.begin(), t.numbers.end(), v->value) != t.numbers.end();
      break;
    }
    case ColumnTest::How::text: {
      const std::string_view cell = text_bytes(t.field, record, table_.length());
      if (contains) {
        const std::string f = folded(cell);
        for (const std::string& v : t.texts) holds = holds || f.find(v) != std::string::npos;
      } else {
        for (const std::string& v : t.texts) holds = holds || cell == v;
      }
      break;
    }
    case ColumnTest::How::cell: {
      const std::string cell = trimmed(cell_text(table_.file->structure(), t.column->field, record, table_.length()));
      for (const std::string& v : t.texts) holds = holds || (contains ? folded(cell).find(v) != std::string::npos : cell == v);
      break;
    }
  }
  // Negation flips the finished result: the test passes when exactly one of the two is true.
  return holds != condition.negated;
}

bool GridView::global_holds(const std::uint8_t* record) { return !global_ || global_->matches(record); }

bool GridView::user_holds(const std::uint8_t* record) {
  // Compiles on each call and so sees conditions just changed. Loops over records should compile
  // once and use user_holds_compiled().
  compile_tests();
  return user_holds_compiled(record);
}

bool GridView::user_holds_compiled(const std::uint8_t* record) {
  bool holds = true;
  for (const ColumnTest& t : tests_)
    if (!test_holds(t, record)) {
      holds = false;
      break;
    }
  if (holds && user_) holds = user_->matches(record);
  // Negation covers the column tests and the user condition together: if one of two columns fails,
  // the record is shown. With no condition set it is ignored, otherwise it would hide every
  // record.
  return negated_ && any_condition() ? !holds : holds;
}

// Expects tests_ to be up to date. The global condition comes first and is never negated.
bool GridView::passes(const std::uint8_t* record) { return global_holds(record) && user_holds_compiled(record); }

// Works in local lists and stores them only at the end. On false, when conditions leave no record,
// the former rows, count and identity_ are still in place, so the caller can put the old
// conditions back. A table empty for other reasons gives true.
bool GridView::rebuild() {
  compile_tests();
  table_.file->read_header();
  const std::uint32_t count = table_.file->count();
  std::vector<SortColumn> keys;
  std::vector<const GridColumn*> sorted;
  for (const GridColumn& c : columns_)
    if (c.sort) sorted.push_back(&c);
  // The lowest rank is the main key; later keys decide only among equals.
  std::stable_sort(sorted.begin(), sorted.end(), [](const GridColumn* a, const GridColumn* b) { return a->sort_rank < b->sort_rank; });
  for (const GridColumn* c : sorted) {
    SortColumn k;
    k.field = structure().field(c->field);
    k.index = c->field;
    k.numeric = !is_text_type(k.field.type) && k.field.type != kValueList;
    k.descending = c->sort == 2;
    keys.push_back(k);
  }
  const bool filtering = global_ || any_condition() || hide_deleted_;
  // Nothing to filter or sort: the row list is emptied and rows map straight to record numbers,
  // without reading a record.
  if (!filtering && keys.empty()) {
    identity_ = true;
    count_ = count;
    rows_.clear();
    return true;
  }
  // One pass: the rows that pass, with their sort keys.
  std::vector<std::uint32_t> rows;
  // Keys lie flat, row after row, with one entry for each key of that kind, which avoids a
  // separate list per record.
  std::vector<std::int64_t> numbers;
  std::vector<std::string> texts;
  std::string arena;                  // one text key: the texts one after another
  std::vector<std::uint32_t> starts;
  std::vector<std::uint8_t> record(table_.length());
  const std::uint32_t length = table_.length();
  for (std::uint32_t n = 1; n <= count; ++n) {
    ++records_read_;
    const int state = table_.file->read(n, record.data());
    // The first missing record ends the pass, whatever the count says.
    if (state == kRecordMissing) break;
    if (state == kRecordDeleted && hide_deleted_) continue;
    if (filtering && !passes(record.data())) continue;
    rows.push_back(n);
    for (const SortColumn& k : keys) {
      if (k.numeric) {
        const auto v = get_number(k.field, record.data(), length);
        // A record without a number sorts as 0.
        numbers.push_back(v ? v->value : 0);
      } else if (keys.size() == 1) {
        // `cell` has to outlive `text`, which may point into it. With a single text key the raw
        // text is kept, as most comparisons can be settled by a short number later.
        const std::string cell = is_text_type(k.field.type) ? std::string() : cell_text(structure(), k.index, record.data(), length);
        const std::string_view text = is_text_type(k.field.type) ? text_bytes(k.field, record.data(), length) : cell;
        starts.push_back(static_cast<std::uint32_t>(arena.size()));
        arena.append(text);
      } else {
        // With several keys the comparison form is made once per record, so the sort itself
        // compares plain strings.
        texts.push_back(czech_comparison_form(is_text_type(k.field.type) ? text_bytes(k.field, record.data(), length)
                                                                           : cell_text(structure(), k.index, record.data(), length)));
      }
    }
  }
  // Only conditions cause a refusal; an empty table that is merely sorted, or whose records are
  // all hidden as deleted, is accepted.
  if (rows.empty() && (global_ || any_condition())) return false;
  if (keys.size() == 1 && keys[0].numeric) {
    // One number: pairs of value and position, the position keeping equal values in order.
    std::vector<std::pair<std::int64_t, std::uint32_t>> order(rows.size());
    for (std::uint32_t i = 0; i < rows.size(); ++i) order[i] = {numbers[i], i};
    if (keys[0].descending)
      std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        // Only the value is reversed. Reversing the whole pair would also turn equal values round.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
      });
    else
      std::sort(order.begin(), order.end());
    std::vector<std::uint32_t> sorted_rows(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted_rows[i] = rows[order[i].second];
    rows.swap(sorted_rows);
  } else if (keys.size() == 1) {
    // One text: compared past the start all of them share, by the next eight primary weights
    // packed in a number; only equal numbers compare the texts themselves.
    starts.push_back(static_cast<std::uint32_t>(arena.size()));
    // Each text ends where the next starts, which is why the total length was added as a last
    // entry: `Brno` and `Praha` give starts 0, 4, 9, and text 1 is bytes 4 to 8.
    const auto text_of = [&](std::uint32_t i) {
      return std::string_view(arena).substr(starts[i], starts[i + 1] - starts[i]);
    };
    // `Praha 1`, `Praha 10` and `Praha 2` share six characters, so the packed weights begin at the
    // digits, where the texts differ. `Vrch` and `Vrcek` share `Vrc`, which the loop below cuts to
    // `Vr` to keep ch whole.
    std::size_t common = rows.empty() ? 0 : text_of(0).size();
    for (std::uint32_t i = 1; i < rows.size() && common > 0; ++i) {
      const std::string_view a = text_of(0), t = text_of(i);
      std::size_t n = 0;
      while (n < common && n < t.size() && t[n] == a[n]) ++n;
      common = n;
    }
    // Letters and the digraph ch weigh alike in every text; a shared start ending in c may not.
    while (common > 0 && (lang::fold_lower(static_cast<unsigned char>(arena[common - 1])) == 'c')) --common;
    struct Item {
      std::uint64_t head;
      // Position before sorting; it finds the record number and settles ties.
      std::uint32_t index;
    };
    std::vector<Item> order(rows.size());
    for (std::uint32_t i = 0; i < rows.size(); ++i) order[i] = {czech_primary_head(text_of(i).substr(common)), i};
    const bool descending = keys[0].descending;
    std::sort(order.begin(), order.end(), [&](const Item& a, const Item& b) {
      int c = a.head < b.head ? -1 : a.head > b.head ? 1 : 0;
      // Equal heads prove nothing about the rest, so the whole texts are compared, unless they are
      // identical.
      if (c == 0 && text_of(a.index) != text_of(b.index)) c = compare_czech(text_of(a.index), text_of(b.index));
      if (c != 0) return descending ? c > 0 : c < 0;
      return a.index < b.index;
    });
    std::vector<std::uint32_t> sorted_rows(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted_rows[i] = rows[order[i].index];
    rows.swap(sorted_rows);
  } else if (!keys.empty()) {
    std::size_t numeric_keys = 0, text_keys = 0;
    std::vector<std::size_t> slot(keys.size());
    // Gives each key its place among keys of its kind. For number, text, number the slots are 0,
    // 0, 1 and numeric_keys is 2, so the third key of row 5 is numbers[5 × 2 + 1], entry 11.
    for (std::size_t k = 0; k < keys.size(); ++k) slot[k] = keys[k].numeric ? numeric_keys++ : text_keys++;
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        int c;
        if (keys[k].numeric) {
          const std::int64_t x = numbers[a * numeric_keys + slot[k]], y = numbers[b * numeric_keys + slot[k]];
          c = x < y ? -1 : x > y ? 1 : 0;
        } else {
          c = texts[a * text_keys + slot[k]].compare(texts[b * text_keys + slot[k]]);
        }
        if (c != 0) return keys[k].descending ? c > 0 : c < 0;
      }
      // std::sort does not keep the order of equals, so the position does; it stays ascending for
      // descending keys too.
      return a < b;
    });
    std::vector<std::uint32_t> sorted_rows(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted_rows[i] = rows[order[i]];
    rows.swap(sorted_rows);
  }
  identity_ = false;
  rows_ = std::move(rows);
  count_ = count;
  return true;
}

std::string GridView::condition_text(const GridColumn& c, const std::vector<std::string>& names) const {
  // names: equal, contains, one of, builder, not (the comparison texts in force)
  if (!c.condition.active()) return {};
  // `names` needs all five entries. With the built-in texts a negated `contains` for nov reads `ne
  // obsahuje "nov"`.
  std::string out = c.condition.negated ? names[4] : std::string();
  switch (c.condition.kind) {
    case ColumnCondition::Kind::equal: out += names[0]; break;
    case ColumnCondition::Kind::contains: out += names[1]; break;
    case ColumnCondition::Kind::one_of: out += names[2]; break;
    case ColumnCondition::Kind::none: break;
  }
  for (std::size_t i = 0; i < c.condition.values.size(); ++i) {
    if (i) out += ", ";
    out += "\"" + c.condition.values[i] + "\"";
  }
  return out;
}

// A newly sorted column ranks after those already sorted and becomes the least important key; a
// column sorted before changes direction but keeps its rank.
void GridView::sort_by(int column, int direction) {
  GridColumn& c = columns_[static_cast<std::size_t>(column)];
  if (!c.sort) {
    int rank = 0;
    for (const GridColumn& o : columns_) rank = std::max(rank, o.sort_rank);
    c.sort_rank = rank + 1;
  }
  c.sort = direction;
}

void GridView::unsort(int column) {
  GridColumn& c = columns_[static_cast<std::size_t>(column)];
  c.sort = 0;
  // Gaps left in the ranks do no harm, because only their order is used.
  c.sort_rank = 0;
}

void GridView::unsort_all() {
  for (GridColumn& c : columns_) c.sort = 0, c.sort_rank = 0;
}

// Gives indexes into columns_, in column order.
std::vector<int> GridView::visible_columns() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (!columns_[i].hidden) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<int> GridView::hidden_columns() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].hidden) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<std::string> GridView::distinct_values(int column, std::size_t limit) {
  const GridColumn& c = columns_[static_cast<std::size_t>(column)];
  std::set<std::string> seen;
  std::vector<std::string> out;
  std::vector<std::uint8_t> record;
  // Stops at the limit, so the result is the first values met in row order, sorted afterwards, and
  // not the first ones of the alphabet.
  for (std::uint32_t r = 0; r < row_count() && out.size() < limit; ++r) {
    if (!read_row(r, record)) continue;
    std::string v = trimmed(cell_text(structure(), c.field, record.data(), table_.length()));
    if (seen.insert(v).second) out.push_back(std::move(v));
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return compare_czech(a, b) < 0; });
  return out;
}

ColumnStatistics GridView::statistics(int column) {
  const GridColumn& c = columns_[static_cast<std::size_t>(column)];
  const Field f = structure().field(c.field);
  ColumnStatistics st;
  st.numeric = !is_text_type(f.type) && f.type != kValueList && get_number(f, scratch_.data(), table_.length()).has_value();
  // Counts every record of the file, deleted ones included, whereas `matching` counts undeleted
  // rows of the view.
  st.total = table_.file->count();
  std::vector<std::uint8_t> record;
  for (std::uint32_t r = 0; r < row_count(); ++r) {
    bool deleted = false;
    if (!read_row(r, record, &deleted) || deleted) continue;
    ++st.matching;
    if (!st.numeric) continue;
    const auto v = get_number(f, record.data(), table_.length());
    if (!v) continue;
    st.decimals = v->decimals;
    if (st.matching == 1) st.minimum = st.maximum = v->value;
    st.minimum = std::min(st.minimum, v->value);
    st.maximum = std::max(st.maximum, v->value);
    // Once the flag is set the sum has wrapped and must not be shown as a total; counting goes on.
    if (__builtin_add_overflow(st.sum, v->value, &st.sum)) st.overflow = true;
  }
  return st;
}

int GridView::widest(int column, std::uint32_t first, std::uint32_t rows) {
  const GridColumn& c = columns_[static_cast<std::size_t>(column)];
  // Starts from the title, so narrowing a column never cuts its heading. Only `rows` rows from
  // `first` are measured, and first + rows has to fit in 32 bits.
  int width = std::max<int>(1, static_cast<int>(c.title.size()));
  std::vector<std::uint8_t> record;
  for (std::uint32_t r = first; r < row_count() && r < first + rows; ++r) {
    if (!read_row(r, record)) continue;
    width = std::max<int>(width, static_cast<int>(trimmed(cell_text(structure(), c.field, record.data(), table_.length())).size()));
  }
  return width;
}

}  // namespace telun::data::views
