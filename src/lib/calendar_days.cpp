// calendar_days.cpp — the .setday working-day calendar: its file, its day lists and the
// functions pr, ne, ps and sv.
#include "lib/calendar_days.h"

#include <algorithm>
#include <sstream>

#include "lang/vm/builtin_args.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/interpreter.h"
#include "lang/compile/statement_text.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "lib/builtin_functions.h"
#include "lang/value/day_numbers.h"
#include "platform/os/files.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Counts working days and listed days over a date range, using day lists read from a calendar
// file. The setday statement loads the file into the one shared WorkingCalendar, and pr, ne, ps
// and sv query whatever was loaded last. load turns the text into sets; days_of expands one list
// into sorted, distinct day numbers within a range; working_days uses those to correct a plain
// Monday-to-Friday count. Until a calendar is loaded, the plain count stands.
bool is_weekday(std::int64_t calendar_day) {
  // Adding 7 and taking the remainder again keeps days before day 0 in 0..6: day -5 gives -1, then
  // 6, a Sunday.
  const std::int64_t w = ((calendar_day + 4) % 7 + 7) % 7;  // 0 Monday
  return w < 5;
}

// "dd.mm." or "dd.mm.yyyy"; false when the item is not one of them.
bool parse_day(std::string_view item, CalendarDay& out) {
  int fields[3] = {0, 0, 0};
  int field = 0, digits = 0;
  for (const char c : item) {
    if (c >= '0' && c <= '9') {
      if (++digits > (field == 2 ? 4 : 2)) return false;
      fields[field] = fields[field] * 10 + (c - '0');
    } else if (c == '.' && field < 2 && digits > 0) {
      // A dot needs at least one digit before it, so "24..12" is refused.
      ++field;
      digits = 0;
    } else {
      return false;
    }
  }
  // The month's closing dot may be missing, so "24.12" passes as well as "24.12.".
  if (field < 1 || (field == 1 && digits == 0)) return false;
  // A year is either absent or has all four digits; "24.12.24" is refused.
  if (field == 2 && digits != 0 && digits != 4) return false;
  out = CalendarDay{field == 2 && digits == 4 ? fields[2] : 0, fields[1], fields[0]};
  const dates::Ymd probe{out.year == 0 ? 2000 : out.year, out.month, out.day};  // 2000: 29.02. allowed
  return dates::exists(probe);
}

// Takes the 0-based list index; the four lists have consecutive error codes.
[[noreturn]] void list_error(int list, std::string detail) { raise_error(kErrDayListFirst + list, std::move(detail)); }

}  // namespace

// Builds the sets in locals and stores them only at the end. list_error does not return, so a bad
// file leaves the previous calendar in place.
void WorkingCalendar::load(std::string_view text, int set_count) {
  std::vector<CalendarSet> sets;
  // Bytes used per list, parallel to sets: the two vectors must grow together, as bytes.back()
  // belongs to sets.back().
  std::vector<std::array<std::size_t, 4>> bytes;
  // List lines that come before a year line go into a set with year 0, which applies to every
  // year.
  auto current = [&]() -> CalendarSet& {
    if (sets.empty()) { sets.emplace_back(); bytes.emplace_back(); }
    return sets.back();
  };
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (const std::size_t comment = line.find(';'); comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::string head;
    if (!(words >> head)) continue;
    if (head == "year") {
      std::int64_t year = 0;
      if (!(words >> year)) list_error(0, "year " + line);
      // A last set with no year and no days is taken over by this year line; otherwise it would
      // use up one of the set_count places.
      const bool fresh = !sets.empty() && sets.back().year == 0 &&
                         std::all_of(sets.back().lists.begin(), sets.back().lists.end(), [](const auto& l) { return l.empty(); });
      if (!fresh) {
        // Reading stops at the first set beyond the limit, so the lines after it are not even
        // checked.
        if (static_cast<int>(sets.size()) == set_count) break;
        sets.emplace_back();
        bytes.emplace_back();
      }
      sets.back().year = year;
      continue;
    }
    if (head.size() < 2 || head[1] != ':' || head[0] < '1' || head[0] > '4') list_error(0, line);
    const int list = head[0] - '1';
    CalendarSet& set = current();
    // The first day may follow the colon directly, as in "1:24.12.", so the rest of the head
    // belongs to the items.
    std::string rest = head.substr(2) + " ";
    std::string word;
    while (words >> word) rest += word + " ";
    std::replace(rest.begin(), rest.end(), ',', ' ');
    std::istringstream items(rest);
    while (items >> word) {
      CalendarDay day;
      if (!parse_day(word, day)) list_error(list, word);
      // Each item counts with one separator, and the limit allows one extra because the last needs
      // none. Items like "24.12." take 7 bytes: 71 make 497 and fit, 72 make 504 and fail. Lines
      // for the same list in one set add up.
      bytes.back()[list] += word.size() + 1;
      if (bytes.back()[list] > kDayListBytes + 1) list_error(list, "> 500");
      set.lists[list].push_back(day);
    }
  }
  sets_ = std::move(sets);
}

// Takes a 0-based list index, unlike list_days.
std::vector<std::int64_t> WorkingCalendar::days_of(int list, std::int64_t from, std::int64_t to) const {
  if (to < from) std::swap(from, to);
  std::vector<std::int64_t> out;
  const std::int64_t first_year = dates::split(dates::from_calendar_days(from)).year;
  const std::int64_t last_year = dates::split(dates::from_calendar_days(to)).year;
  auto add = [&](std::int64_t year, const CalendarDay& d) {
    const dates::Ymd date{year, d.month, d.day};
    // Drops 29.02. in years that are not leap years; parse_day let it through.
    if (!dates::exists(date)) return;
    const std::int64_t c = dates::calendar_days(dates::day_number(date));
    if (c >= from && c <= to) out.push_back(c);
  };
  for (const CalendarSet& set : sets_) {
    for (const CalendarDay& d : set.lists[list]) {
      if (d.year != 0) {
        // A day with its own year is ignored in a set made for another year.
        if (set.year == 0 || set.year == d.year) add(d.year, d);
      } else if (set.year != 0) {
        add(set.year, d);
      } else {
        for (std::int64_t y = first_year; y <= last_year; ++y) add(y, d);
      }
    }
  }
  std::sort(out.begin(), out.end());
  // The same day can come from several sets or be listed twice; it must count once. unique needs
  // the sort above.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::int64_t WorkingCalendar::list_days(int list, std::int64_t from, std::int64_t to) const {
  return static_cast<std::int64_t>(days_of(list - 1, from, to).size());
}

std::int64_t WorkingCalendar::working_days(std::int64_t from, std::int64_t to) const {
  if (to < from) std::swap(from, to);
  std::int64_t total = dates::count_workdays(from, to);
  if (sets_.empty()) return total;
  // Indexes 0 and 1 are the extra working days, 2 and 3 the days off.
  std::vector<std::int64_t> extra = days_of(0, from, to), off = days_of(2, from, to);
  for (std::int64_t d : days_of(1, from, to)) extra.push_back(d);
  for (std::int64_t d : days_of(3, from, to)) off.push_back(d);
  // Two sorted lists joined are not sorted, and a day may be in both. The binary search below
  // needs off in order.
  std::sort(extra.begin(), extra.end());
  extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
  std::sort(off.begin(), off.end());
  off.erase(std::unique(off.begin(), off.end()), off.end());
  // Only a weekend day adds one, as weekdays are already in the total, and a day off wins over an
  // extra day.
  for (std::int64_t d : extra)
    if (!is_weekday(d) && !std::binary_search(off.begin(), off.end(), d)) ++total;
  // Weekend days were never counted, so only weekdays are taken away. A Monday-to-Sunday week with
  // an extra Saturday and Wednesday off gives 5 + 1 - 1 = 5.
  for (std::int64_t d : off)
    if (is_weekday(d)) --total;
  return total;
}

WorkingCalendar& working_calendar() {
  static WorkingCalendar calendar;
  return calendar;
}

void load_working_calendar(const std::string& host_path, int sets) {
  std::string text;
  if (os::is_directory(host_path) || !os::read_file(host_path, text)) raise_error(kErrFileUnreadable, host_path);
  working_calendar().load(text, sets < 1 ? 1 : sets);
}

namespace {

// Both ends belong to the range, and range_argument puts them in order.
struct DayRange {
  std::int64_t from, to;
};
DayRange range_argument(BuiltinArgs& args) {
  std::int64_t a = dates::calendar_days(args.day());
  std::int64_t b = dates::calendar_days(args.day());
  if (b < a) std::swap(a, b);
  return {a, b};
}

// .setday file [+n]: the working-day calendar from a file; +n reads n yearly sets.
Outcome stmt_setday(Interpreter&, Statement& st) {
  std::string_view rest = rest_trimmed(st.text, st.pos);
  st.pos = st.text.size();
  int sets = 1;
  // The plus needs a blank before it, so a file name such as "a+2" stays whole.
  if (const std::size_t plus = rest.rfind('+'); plus != std::string_view::npos && plus > 0 && blank(rest[plus - 1])) {
    const std::string_view count = rest.substr(plus + 1);
    // Three digits at most keep stoi in range; anything else stays part of the file name.
    if (!count.empty() && count.size() <= 3 && count.find_first_not_of("0123456789") == std::string_view::npos) {
      sets = std::stoi(std::string(count));
      rest = rest_trimmed(rest.substr(0, plus), 0);
    }
  }
  load_working_calendar(os::host_path(os::internal_to_utf8(rest)), sets);
  return Outcome::next;
}

}  // namespace

Value fn_pr(BuiltinArgs& args) {
  const DayRange r = range_argument(args);
  return integer_result(working_calendar().working_days(r.from, r.to));
}

Value fn_ne(BuiltinArgs& args) {
  const DayRange r = range_argument(args);
  // The complement of pr over the inclusive range: Monday to Sunday without a calendar is 7 - 5 =
  // 2.
  return integer_result(r.to - r.from + 1 - working_calendar().working_days(r.from, r.to));
}

Value fn_ps(BuiltinArgs& args) {
  const DayRange r = range_argument(args);
  return integer_result(working_calendar().list_days(1, r.from, r.to));
}

Value fn_sv(BuiltinArgs& args) {
  const DayRange r = range_argument(args);
  return integer_result(working_calendar().list_days(4, r.from, r.to));
}

namespace {

constexpr StatementEntry kStatements[] = {{Kw::setday, stmt_setday}};

}  // namespace

Tables calendar_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
