// grid_cell_input.cpp — typed cell values checked and stored by field type.
#include "data/views/grid_cell_input.h"

#include <algorithm>
#include <vector>

#include "data/field_types.h"
#include "data/field_values.h"

namespace telun::data::views {
namespace {

// Drops blanks at both ends; other whitespace stays. Text of blanks alone gives "", because a
// stops at b.
std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional sign and decimal point ("," is taken as the point too).
CellRefusal parse_number(const std::string& t, bool may_be_negative, Scaled& out) {
  // The value is gathered as a whole number and the point is kept as a count of decimals: "-12,50"
  // gives v = 1250 and decimals = 2, so out is {-1250, 2}.
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    // For an unsigned field even a leading "+" is refused.
    if (!may_be_negative) return CellRefusal::sign;
    negative = t[i] == '-';
    ++i;
  }
  std::int64_t v = 0;
  int decimals = 0, digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.' || c == ',') {
      if (point) return CellRefusal::separator;
      point = true;
      continue;
    }
    if (c == '-' || c == '+') return may_be_negative ? CellRefusal::separator : CellRefusal::sign;
    if (!digit(c)) return CellRefusal::separator;
    // Tested before the multiplication, so that v * 10 + 9 still fits into 64 bits; a later test
    // would come after the overflow.
    if (v > (INT64_MAX - 9) / 10) return CellRefusal::number;
    v = v * 10 + (c - '0');
    ++digits;
    if (point) ++decimals;
    if (decimals > 18) return CellRefusal::number;
  }
  // A point without digits is refused, while empty text and a lone sign pass as 0.
  if (digits == 0 && !t.empty() && t != "-" && t != "+") return CellRefusal::separator;
  out = Scaled{negative ? -v : v, decimals};
  return CellRefusal::none;
}

// "d.m.yyyy" (also "d.m.yy" and "/" or "-" between): the day number of field types 10, 14.
CellRefusal parse_date(const std::string& t, Scaled& out) {
  // n counts the separators met so far and so is the index of the part being read: 0 day, 1 month,
  // 2 year.
  int part[3] = {0, 0, 0}, digits[3] = {0, 0, 0}, n = 0;
  char separator = 0;
  for (const char c : t) {
    if (digit(c)) {
      if (n > 2 || digits[n] >= 4) return CellRefusal::date;
      part[n] = part[n] * 10 + (c - '0');
      ++digits[n];
      continue;
    }
    if (c != '.' && c != '/' && c != '-') return CellRefusal::separator;
    // Both separators must be the same character: "1.2/2024" is refused.
    if (separator && c != separator) return CellRefusal::separator;
    separator = c;
    // A separator must follow at least one digit and there may be two of them, so "1..2024" and
    // "1.2.2024." both end here.
    if (++n > 2 || digits[n - 1] == 0) return CellRefusal::separator;
  }
  if (n != 2 || digits[2] == 0) return CellRefusal::separator;
  int day = part[0], month = part[1], year = part[2];
  // Years of one or two digits get a century: 49 becomes 2049, 50 becomes 1950. A three-digit year
  // stays as typed and fails the range check below.
  if (digits[2] <= 2) year += year < 50 ? 2000 : 1900;
  if (month < 1 || month > 12) return CellRefusal::month;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table holds 29 for February, so only a common year needs the exception.
  const int last = month == 2 && !leap ? 28 : kDays[month - 1];
  if (day < 1 || day > last) return CellRefusal::day;
  if (year < 1830 || year > 7600) return CellRefusal::date;
  // A year takes 372 numbers, 12 months of 31, so order is kept but short months leave gaps.
  // 1.3.1831 gives 372 + 62 + 0 = 434; 30.4.1830 is 122 and the next day is 124.
  out = Scaled{std::int64_t(year - 1830) * 372 + (month - 1) * 31 + day - 1, 0};
  return CellRefusal::none;
}

// "mm/yyyy" or "m.yyyy": the month number of types 3, 15.
CellRefusal parse_period(const std::string& t, Scaled& out) {
  // Only the first separator splits the text; a second one fails the digit check in the loop.
  const std::size_t sep = t.find_first_of("./-");
  if (sep == std::string::npos) return CellRefusal::separator;
  int month = 0, year = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i == sep) continue;
    if (!digit(t[i])) return CellRefusal::separator;
    (i < sep ? month : year) = (i < sep ? month : year) * 10 + (t[i] - '0');
  }
  if (month < 1 || month > 12) return CellRefusal::month;
  // Short years go to 2000 and later without the split at 50 that parse_date uses: "3/98" is March
  // 2098.
  if (t.size() - sep - 1 <= 2) year += 2000;
  if (year < 1840 || year > 1840 + 0xFFF / 12) return CellRefusal::date;
  // Months are counted from January 1840 as 0, so "3/2024" gives 184 * 12 + 2 = 2210.
  out = Scaled{std::int64_t(year - 1840) * 12 + month - 1, 0};
  return CellRefusal::none;
}

}  // namespace

// not_editable gives the same empty text as none, so a caller must test the code itself, not the
// message, to learn whether the value was stored.
const char* refusal_message(CellRefusal r) {
  switch (r) {
    case CellRefusal::day: return "Den z rozsahu";
    case CellRefusal::month: return "Mesic z rozsahu";
    case CellRefusal::date: return "Datum z rozsahu";
    case CellRefusal::number: return "číslo z rozsahu";
    case CellRefusal::separator: return "chybný oddělovač";
    case CellRefusal::sign: return "Číslo nesmí mít znaménko!";
    case CellRefusal::not_editable:
    case CellRefusal::none: break;
  }
  return "";
}

// Works by exclusion: a type not named here is right-aligned, so a new text-like type has to be
// added to the list.
bool cell_right_aligned(const Field& f) {
  return !is_text_type(f.type) && f.type != kValueList && f.type != kDate && f.type != kDate14 && f.type != kPeriod &&
         f.type != kPeriod15 && f.type != kDateTime;
}

// The cut keeps the start of the text whatever the alignment. "12.5" in width 6 becomes two blanks
// and "12.5" when right-aligned.
std::string fit_cell(std::string text, int width, bool right_aligned) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A negative width is raised to 0 before the cast, which would otherwise turn it into a huge
  // size.
  const auto w = static_cast<std::size_t>(std::max(0, width));
  if (text.size() > w) return text.substr(0, w);
  return right_aligned ? std::string(w - text.size(), ' ') + text : text + std::string(w - text.size(), ' ');
}

// Types not listed, kDateTime among them, are display only; store_cell_text asks here before it
// reads the typed text.
bool cell_editable(const Field& f) {
  switch (f.type) {
    case kUnsignedBits: case kText: case kPeriod: case kNumber: case kUnsignedNumber: case kValueList: case kDate:
    case kRawText: case kFloat: case kText13: case kDate14: case kPeriod15: case kNumber16: case kGroupText:
      return true;
    default: return false;
  }
}

// A code absent from the value list, or one that get_number cannot read, falls through to the
// plain field text.
std::string cell_text(const Structure& s, int field, const std::uint8_t* record, std::uint32_t length) {
  const Field f = s.field(field);
  if (f.type == kValueList) {
    if (const auto v = get_number(f, record, length))
      for (const auto& [code, text] : s.value_list(field))
        if (code == v->value) return text;
  }
  return field_text(f, record, length);
}

CellRefusal store_cell_text(const Structure& s, int field, std::uint8_t* record, std::uint32_t length,
                            const std::string& typed) {
  const Field f = s.field(field);
  if (!cell_editable(f)) return CellRefusal::not_editable;
  const std::string t = trimmed(typed);
  // The setters work on a copy that goes back to the record only at the end, so every refusal on
  // the way leaves the record untouched.
  std::vector<std::uint8_t> copy(record, record + length);
  if (is_text_type(f.type)) {
    set_text(f, copy.data(), length, t);
  } else {
    Scaled v;
    CellRefusal r = CellRefusal::none;
    // Empty input stores 0 in any field that is not text, dates and periods included, without
    // reaching their parsers.
    if (t.empty()) v = Scaled{0, 0};
    else if (f.type == kDate || f.type == kDate14) r = parse_date(t, v);
    else if (f.type == kPeriod || f.type == kPeriod15) r = parse_period(t, v);
    else if (f.type == kValueList) {
      // The list text is tried first, compared without outer blanks; if two entries share a text,
      // the later one wins. Otherwise the input is read as an unsigned code, which is not checked
      // against the list.
      r = CellRefusal::number;
      for (const auto& [code, text] : s.value_list(field))
        if (trimmed(text) == t) v = Scaled{code, 0}, r = CellRefusal::none;
      if (r != CellRefusal::none) r = parse_number(t, false, v);
    } else {
      r = parse_number(t, f.type == kNumber || f.type == kNumber16 || f.type == kFloat, v);
    }
    if (r != CellRefusal::none) return r;
    // A value that set_number rejects is reported as number, even when a date or period was typed.
    if (!set_number(f, copy.data(), length, v)) return CellRefusal::number;
  }
  std::copy(copy.begin(), copy.end(), record);
  return CellRefusal::none;
}

}  // namespace telun::data::views
