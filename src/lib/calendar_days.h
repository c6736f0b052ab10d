// calendar_days.h — the working-day calendar that .setday loads: four day lists per set,
// one set per year or one for every year, and the working-day counts of pr, ne, ps, sv.
//
// Lists: 1 and 2 are extra working days (days off turned into working days), 3 and 4 are
// days off (4 the public holidays). A day is a working day when it is Monday to Friday or in
// list 1 or 2, and it is in neither list 3 nor list 4. File layout: docs/language.md.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telun::lang {

inline constexpr std::size_t kDayListBytes = 500;

struct CalendarDay {
  std::int64_t year = 0;  // 0: every year the set applies to
  int month = 1;
  int day = 1;
};

struct CalendarSet {
  std::int64_t year = 0;  // 0: every year
  std::array<std::vector<CalendarDay>, 4> lists;
};

class WorkingCalendar {
 public:
  // Replaces the calendar by the first `sets` sets of a calendar file's text.
  void load(std::string_view text, int sets = 1);
  void clear() { sets_.clear(); }
  const std::vector<CalendarSet>& sets() const { return sets_; }

  // Over the calendar-day range [from, to] (pd values; either order).
  std::int64_t working_days(std::int64_t from, std::int64_t to) const;
  std::int64_t list_days(int list, std::int64_t from, std::int64_t to) const;  // list 1..4

 private:
  std::vector<std::int64_t> days_of(int list, std::int64_t from, std::int64_t to) const;
  std::vector<CalendarSet> sets_;
};

WorkingCalendar& working_calendar();

// .setday file [+n]: reads the file (host path) into the calendar; error 44 when it cannot
// be read, 132..135 for a list that is too long or holds something that is not a date.
void load_working_calendar(const std::string& host_path, int sets = 1);


}  // namespace telun::lang
