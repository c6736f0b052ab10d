// builtins_date.cpp — date and time functions: day and month numbers, calendar days,
// weekdays, dates read from and written to text, date-and-time values.
#include <string>

#include "lang/vm/builtin_args.h"
#include "lib/builtin_functions.h"
#include "lang/value/date_time_value.h"
#include "lang/value/day_numbers.h"
#include "lang/value/decimal.h"
#include "lang/value/system_vars.h"

namespace telun::lang {
namespace {

using dates::Ymd;

// Where day, month and year stand in a date text (id, io, dtpr).
struct DateLayout {
  int day_pos, day_width, month_pos, month_width, year_pos, year_width;
  const char* pattern;  // how dtpr writes it: d m y are the fields' digits
};
constexpr DateLayout kLayouts[] = {
    {0, 2, 3, 2, 6, 2, "dd.mm.yy"},
    {0, 2, 3, 2, 6, 4, "dd.mm.yyyy"},
    {0, 2, 2, 2, 4, 2, "ddmmyy"},
    {4, 2, 2, 2, 0, 2, "yymmdd"},
    {8, 2, 5, 2, 0, 4, "yyyy-mm-dd"},
};
constexpr int kLayoutCount = static_cast<int>(std::size(kLayouts));

// Digits of a field (blanks around them allowed); -1 when the field holds anything else or
// nothing. digits receives how many digits there were.
int read_field(std::string_view text, int pos, int width, int& digits) {
  int value = 0;
  digits = 0;
  for (int i = pos; i < pos + width && i < static_cast<int>(text.size()); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (digits > 0 && i > 0 && text[i - 1] == ' ') return -1;  // blank inside the digits
      value = value * 10 + (c - '0');
      ++digits;
    } else if (c != ' ') {
      return -1;
    }
  }
  return digits > 0 ? value : -1;
}

// A two-digit year completed by the year threshold; the century marker just before the
// year reverses the rule.
int complete_year(int year, bool marked) {
  const int threshold = date_settings().year_threshold;
  const bool twenty_first = marked ? year >= threshold : year < threshold;
  return year + (twenty_first ? 2000 : 1900);
}

// The date of a text in a layout, or nullopt when it holds no valid date.
std::optional<Ymd> read_date(BuiltinArgs& args) {
  const std::string text = args.text();
  const DateLayout& layout = kLayouts[args.integer(0, kLayoutCount - 1)];
  int digits;
  const int day = read_field(text, layout.day_pos, layout.day_width, digits);
  const int month = read_field(text, layout.month_pos, layout.month_width, digits);
  int year = read_field(text, layout.year_pos, layout.year_width, digits);
  if (day < 0 || month < 0 || year < 0) return std::nullopt;
  if (digits <= 2) {
    const bool marked = layout.year_pos > 0 && static_cast<std::size_t>(layout.year_pos) <= text.size() &&
                        text[layout.year_pos - 1] == date_settings().century_marker;
    year = complete_year(year, marked);
  }
  const Ymd date{year, month, day};
  if (!dates::exists(date)) return std::nullopt;
  return date;
}

void put_digits(std::string& out, std::size_t pos, int width, std::int64_t value) {
  for (int i = width - 1; i >= 0; --i, value /= 10) out[pos + i] = static_cast<char>('0' + value % 10);
}

// The year part of dmr and mr: a year of 100 or more counts from base, a two-digit year
// from 1900.
std::int64_t years_from(std::int64_t year, int base) { return year >= 100 ? year - base : year + 1900 - base; }

}  // namespace

Value fn_de(BuiltinArgs& args) { return integer_result(dates::split(args.day()).day); }
Value fn_me(BuiltinArgs& args) { return integer_result(dates::split(args.day()).month); }
Value fn_ro(BuiltinArgs& args) { return integer_result(dates::split(args.day()).year); }

Value fn_dr(BuiltinArgs& args) {
  const Ymd date = dates::split(args.day());
  return integer_result((date.month - 1) * 31 + date.day - 1);
}

Value fn_ome(BuiltinArgs& args) {
  const std::int64_t m = args.integer();
  return integer_result(((m % 12) + 12) % 12 + 1);
}

Value fn_oro(BuiltinArgs& args) {
  const std::int64_t m = args.integer();
  return integer_result((m >= 0 ? m / 12 : (m - 11) / 12) + dates::kMonthBaseYear);
}

Value fn_dmr(BuiltinArgs& args) {
  const std::int64_t day = args.integer(-1000000, 1000000);
  const std::int64_t month = args.integer(-1000000, 1000000);
  const std::int64_t year = args.integer(-1000000, 1000000);
  if (day == 0 && month == 0 && year == 0) return integer_result(0);
  return integer_result((day - 1) + (month - 1) * 31 + years_from(year, dates::kBaseYear) * dates::kYearPositions);
}

Value fn_mr(BuiltinArgs& args) {
  const std::int64_t month = args.integer(-1000000, 1000000);
  const std::int64_t year = args.integer(-1000000, 1000000);
  return integer_result((month - 1) + years_from(year, dates::kMonthBaseYear) * 12);
}

Value fn_do(BuiltinArgs& args) { return integer_result(dates::month_of_day(args.day())); }
Value fn_od(BuiltinArgs& args) { return integer_result(dates::first_day_of_month(args.integer(-100000000, 100000000))); }

// Day numbers beyond some 2.5 million years would leave the calendar arithmetic's range.
constexpr std::int64_t kDayLimit = std::int64_t{1} << 30;

Value fn_pd(BuiltinArgs& args) { return integer_result(dates::calendar_days(args.day())); }
Value fn_cd(BuiltinArgs& args) { return integer_result(dates::weekday(args.day())); }
Value fn_tyd(BuiltinArgs& args) { return integer_result(dates::week_of_year(args.day())); }

Value fn_ad(BuiltinArgs& args) {
  const Num v = args.number();
  const std::int64_t n = args.integer(-kDayLimit, kDayLimit);
  if (v.kind == Num::Kind::date_time) {
    DateTime dt = split_date_time(v);
    dt.day = dates::add_days(dt.day, n);
    return Value::of(make_date_time(dt));
  }
  return integer_result(dates::add_days(integer_part(v), n));
}

Value fn_dn(BuiltinArgs& args) {
  const std::int64_t a = dates::calendar_days(args.day());
  const std::int64_t b = dates::calendar_days(args.day());
  return integer_result(b >= a ? b - a + 1 : -(a - b + 1));
}

Value fn_dt(BuiltinArgs& args) {
  std::int64_t a = dates::calendar_days(args.day());
  std::int64_t b = dates::calendar_days(args.day());
  const int w = static_cast<int>(args.integer(1, 7));
  if (b < a) std::swap(a, b);
  return integer_result(dates::count_weekday(a, b, w));
}

Value fn_id(BuiltinArgs& args) {
  const std::optional<Ymd> date = read_date(args);
  return integer_result(date ? dates::day_number(*date) : 0);
}

Value fn_io(BuiltinArgs& args) {
  const std::optional<Ymd> date = read_date(args);
  return integer_result(date ? (date->year - dates::kMonthBaseYear) * 12 + date->month - 1 : 0);
}

// dtpr(d, layout): the date as text in one of the layouts of id; the empty date 0 is blanks.
// A two-digit year outside the threshold window gets the century marker before it.
Value fn_dtpr(BuiltinArgs& args) {
  const std::int64_t d = args.day();
  const DateLayout& layout = kLayouts[args.integer(0, kLayoutCount - 1)];
  std::string out = layout.pattern;
  if (d == 0) return text_result(std::string(out.size(), ' '));
  const Ymd date = dates::split(d);
  put_digits(out, layout.day_pos, layout.day_width, date.day);
  put_digits(out, layout.month_pos, layout.month_width, date.month);
  put_digits(out, layout.year_pos, layout.year_width, ((date.year % 10000) + 10000) % 10000);
  if (layout.year_width == 2 && layout.year_pos > 0 && complete_year(static_cast<int>(date.year % 100), false) != date.year)
    out[layout.year_pos - 1] = date_settings().century_marker;
  return text_result(std::move(out));
}

Value fn_ti(BuiltinArgs& args) {
  const Num a = args.number();
  const Num b = args.number();
  if (a.kind == Num::Kind::date_time && b.kind == Num::Kind::date_time) {
    auto absolute = [](const Num& v) {
      const DateTime dt = split_date_time(v);
      return dates::calendar_days(dt.day) * kTenthsPerDay + dt.tenths;
    };
    return integer_result(absolute(b) - absolute(a));
  }
  auto minutes = [](const Num& v) {
    const std::int64_t t = integer_part(v);
    return t / 100 * 60 + t % 100;
  };
  std::int64_t diff = minutes(b) - minutes(a);
  if (diff < 0) diff += 1440;
  if (a.kind == Num::Kind::time_of_day && b.kind == Num::Kind::time_of_day) return integer_result(diff);
  return Value::of(divide(Num::integer(diff), Num::integer(60), 2));
}

Value fn_dati(BuiltinArgs& args) {
  DateTime dt;
  dt.day = args.integer(-kDayLimit, kDayLimit);
  const std::int64_t hours = args.integer(0, 23);
  const std::int64_t minutes = args.integer(0, 59);
  const std::int64_t seconds = args.integer(0, 59);
  const std::int64_t tenths = args.integer(0, 9);
  dt.tenths = hours * 36000 + minutes * 600 + seconds * 10 + tenths;
  return Value::of(make_date_time(dt));
}

Value fn_addt(BuiltinArgs& args) {
  const Num v = args.number();
  const std::int64_t n = args.integer(-kDayLimit * kTenthsPerDay, kDayLimit * kTenthsPerDay);
  DateTime dt = v.kind == Num::Kind::date_time ? split_date_time(v) : DateTime{integer_part(v), 0};
  std::int64_t total = dt.tenths + n;
  std::int64_t days = total / kTenthsPerDay;
  total %= kTenthsPerDay;
  if (total < 0) { total += kTenthsPerDay; --days; }
  dt.day = dates::add_days(dt.day, days);
  dt.tenths = total;
  return Value::of(make_date_time(dt));
}

Value fn_dadt(BuiltinArgs& args) { return integer_result(args.day()); }

}  // namespace telun::lang
