// column_statistics.h — counting the records of a view that satisfy its conditions, and the
// statistics of one column over them: one pass over the table, no allocation per record.
//
// The grid browser's count display is count_line(count_satisfying(conditions)); its column
// statistics command shows statistics_lines(column_statistics(conditions, field)), where
// field is the column's index in the table's structure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/view_conditions.h"
#include "lang/value/number.h"

namespace telun::data {

// The sum, the minimum and the maximum of the numbers added so far.
struct NumberTotals {
  std::uint32_t count = 0;
  lang::Num sum, minimum, maximum;
  void add(const lang::Num& value);
};

struct ColumnStatistics {
  std::uint32_t total = 0;       // records in the table
  std::uint32_t satisfying = 0;  // live records that satisfy the conditions
  bool numeric = false;          // numeric, date, period or date-and-time column: sum, minimum, maximum kept
  lang::Num sum, minimum, maximum;
};

// Live records that satisfy both conditions of the view.
std::uint32_t count_satisfying(const ViewConditions& conditions);
// The statistics of a field of the view's table over the satisfying records.
ColumnStatistics column_statistics(const ViewConditions& conditions, int field);

// "Vyhovuje  xxxxxxxx řádků" with the count right-aligned in eight characters (internal text).
std::string count_line(std::uint32_t count);
// "Maximum:", "Minimum:" (numeric columns only), "Z toho vyhovuje:", "Celkový počet vět:",
// each followed by its value (internal text).
std::vector<std::string> statistics_lines(const ColumnStatistics& statistics);

}  // namespace telun::data
