// column_statistics.cpp — one pass over a view's table for its count and column statistics.
#include "data/column_statistics.h"

#include <cstdio>

#include "data/field_numbers.h"
#include "data/field_types.h"
#include "lang/value/decimal.h"
#include "platform/os/text.h"

namespace telun::data {
namespace {

// Calls visit(record) for every live record that satisfies the view's conditions.
template <class Visit>
std::uint32_t scan(const ViewConditions& conditions, Visit&& visit) {
  TableFile& file = *conditions.table().file;
  file.read_header();
  std::vector<std::uint8_t> record(file.record_length());
  const std::uint32_t count = file.count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    const int state = file.read(n, record.data());
    if (state == kRecordMissing) break;
    if (state == kRecordLive && conditions.holds(record.data())) visit(record.data());
  }
  return count;
}

}  // namespace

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
  s.numeric = !is_text_type(f.type) && field_num(f, std::vector<std::uint8_t>(length).data(), length).has_value();
  s.total = scan(conditions, [&](const std::uint8_t* record) {
    ++s.satisfying;
    if (!s.numeric) return;
    const auto v = field_num(f, record, length);
    if (!v) return;
    if (s.satisfying == 1) {
      s.sum = s.minimum = s.maximum = *v;
      return;
    }
    s.sum = lang::add(s.sum, *v);
    if (lang::compare(*v, s.minimum) < 0) s.minimum = *v;
    if (lang::compare(*v, s.maximum) > 0) s.maximum = *v;
  });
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
  if (s.numeric && s.satisfying > 0) {
    line("Maximum:", lang::to_text(s.maximum));
    line("Minimum:", lang::to_text(s.minimum));
  }
  line("Z toho vyhovuje:", std::to_string(s.satisfying));
  line("Celkový počet vět:", std::to_string(s.total));
  return lines;
}

}  // namespace telun::data
