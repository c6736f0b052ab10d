// column_statistics.cpp — one pass over a view's table for its count and column statistics.
#include "data/column_statistics.h"

#include <cstdio>

#include "data/field_numbers.h"
#include "data/field_types.h"
#include "data/record_scan.h"
#include "lang/value/decimal.h"
#include "platform/os/text.h"

namespace telun::data {
namespace {

// Calls visit(record) for every live record that satisfies the view's conditions.
template <class Visit>
std::uint32_t scan(const ViewConditions& conditions, Visit&& visit) {
  // The result comes from the walk itself and does not depend on the conditions, so a caller that
  // wants the satisfying records counts them in its visit.
  return for_each_live_record(*conditions.table().file, [&](const std::uint8_t* record) {
    if (conditions.holds(record)) visit(record);
  });
}

}  // namespace

void NumberTotals::add(const lang::Num& v) {
  // The first value sets all three, so later values are never compared with a default-made number:
  // adding 5, 3 and 8 gives sum 16, minimum 3, maximum 8.
  if (count++ == 0) {
    sum = minimum = maximum = v;
    return;
  }
  sum = lang::add(sum, v);
  if (lang::compare(v, minimum) < 0) minimum = v;
  if (lang::compare(v, maximum) > 0) maximum = v;
}

std::uint32_t count_satisfying(const ViewConditions& conditions) {
  std::uint32_t n = 0;
  scan(conditions, [&](const std::uint8_t*) { ++n; });
  return n;
}

ColumnStatistics column_statistics(const ViewConditions& conditions, int field) {
  ColumnStatistics s;
  OpenTable& t = conditions.table();
  const Field f = t.file->structure().field(field);
  const std::uint32_t length = t.length();
  // Decided once before the pass, by reading the field from a zero-filled record of the table's
  // length: a type that is not text but gives no number there is not numeric either.
  s.numeric = !is_text_type(f.type) && field_num(f, std::vector<std::uint8_t>(length).data(), length).has_value();
  NumberTotals totals;
  s.total = scan(conditions, [&](const std::uint8_t* record) {
    ++s.satisfying;
    if (!s.numeric) return;
    // A record whose field gives no number still counts as satisfying but leaves the totals alone.
    if (const auto v = field_num(f, record, length)) totals.add(*v);
  });
  s.sum = totals.sum, s.minimum = totals.minimum, s.maximum = totals.maximum;
  return s;
}

std::string count_line(std::uint32_t count) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%8u", count);
  return os::utf8_to_internal(std::string("Vyhovuje  ") + digits + " řádků");
}

std::vector<std::string> statistics_lines(const ColumnStatistics& s) {
  std::vector<std::string> lines;
  const auto line = [&](const char* label, const std::string& value) {
    lines.push_back(os::utf8_to_internal(label) + " " + value);
  };
  // Without a satisfying record there is no extreme to show, so both lines are left out; the two
  // counts follow in either case.
  if (s.numeric && s.satisfying > 0) {
    line("Maximum:", lang::to_text(s.maximum));
    line("Minimum:", lang::to_text(s.minimum));
  }
  line("Z toho vyhovuje:", std::to_string(s.satisfying));
  line("Celkový počet vět:", std::to_string(s.total));
  return lines;
}

}  // namespace telun::data
