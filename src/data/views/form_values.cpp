// form_values.cpp — typed values of form items: dates "d.m.yyyy", periods "m/yyyy" (or
// "m.yyyy"), numbers with a sign and a decimal point or comma, texts as typed.
#include "data/views/form_values.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "data/field_types.h"
#include "data/field_values.h"

namespace telun::data::views {
namespace {

// Converts between the text of a form item and the field of a record. item_kind sorts field types
// into a few kinds, and the other functions choose their rules by that kind. check_typed_key
// judges text that is still growing and so lets unfinished values stand; store_typed parses the
// finished text and refuses what is incomplete or out of range. Dates and periods travel as plain
// integers in a Scaled, and an empty date, period or number is stored as zero.
bool digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Digits at p as a number (at most 9 of them); false when there is none.
bool digits(std::string_view s, std::size_t& p, long& out) {
  // Moves p past the whole run of digits but adds up just the first nine, so a long cannot
  // overflow: 1234567890 gives 123456789.
  const std::size_t start = p;
  out = 0;
  while (p < s.size() && digit(s[p])) {
    if (p - start < 9) out = out * 10 + (s[p] - '0');
    ++p;
  }
  return p > start;
}

bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long days_in_month(long m, long y) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so callers must have checked 1 to 12 first.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Two-digit years fall in this century: 5 gives 2005 and 99 gives 2099.
long full_year(long y) { return y < 100 ? 2000 + y : y; }

constexpr long kFirstYear = 1830, kLastYear = 2999;

// "d.m.yyyy" into a day number.
const char* parse_date(std::string_view t, Scaled& out) {
  std::size_t p = 0;
  long d = 0, m = 0, y = 0;
  if (!digits(t, p, d)) return kBadDate;
  if (p >= t.size()) return kBadDate;
  if (t[p] != '.') return kBadSeparator;
  ++p;
  if (!digits(t, p, m)) return kBadDate;
  if (p >= t.size()) return kBadDate;
  if (t[p] != '.') return kBadSeparator;
  ++p;
  if (!digits(t, p, y)) return kBadDate;
  if (p != t.size()) return digit(t[p]) ? kBadDate : kBadSeparator;
  // Day and month are checked before days_in_month is called, which gives the exact message and
  // keeps its table index in range.
  if (d < 1 || d > 31) return kBadDay;
  if (m < 1 || m > 12) return kBadMonth;
  y = full_year(y);
  if (y < kFirstYear || y > kLastYear || d > days_in_month(m, y)) return kBadDate;
  // A month takes 31 slots and a year 372, so this is a packed date and not a count of elapsed
  // days. 2.3.2024 gives 194 * 372 + 2 * 31 + 1 = 72231.
  out = Scaled{(y - kFirstYear) * 372 + (m - 1) * 31 + (d - 1), 0};
  return nullptr;
}

// "m/yyyy" or "m.yyyy" into a month number.
const char* parse_period(std::string_view t, Scaled& out) {
  std::size_t p = 0;
  long m = 0, y = 0;
  if (!digits(t, p, m)) return kBadDate;
  if (p >= t.size()) return kBadDate;
  if (t[p] != '/' && t[p] != '.') return kBadSeparator;
  ++p;
  if (!digits(t, p, y)) return kBadDate;
  if (p != t.size()) return kBadSeparator;
  if (m < 1 || m > 12) return kBadMonth;
  y = full_year(y);
  if (y < 1840 || y > 1840 + 0xFFF / 12) return kBadDate;
  // Months are counted from January 1840: 5/2024 gives 184 * 12 + 4 = 2212.
  out = Scaled{(y - 1840) * 12 + (m - 1), 0};
  return nullptr;
}

// A number: an optional sign, digits, a point or comma and more digits.
const char* parse_number(std::string_view t, bool no_sign, Scaled& out) {
  std::size_t p = 0;
  bool negative = false;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
    // Even a plus is refused here, as in check_typed_key.
    if (no_sign) return kNoSign;
    negative = t[p] == '-';
    ++p;
  }
  std::int64_t v = 0;
  int decimals = 0, count = 0;
  bool point = false;
  for (; p < t.size(); ++p) {
    const char c = t[p];
    // The point is dropped and the digits after it are counted, so "12,50" becomes 1250 with 2
    // decimals. A second point falls through to the digit test and is refused.
    if ((c == '.' || c == ',') && !point) {
      point = true;
      continue;
    }
    if (!digit(c)) return kBadNumber;
    // Eighteen digits fit a 64-bit integer without overflow; leading zeros count too.
    if (++count > 18) return kBadNumber;
    v = v * 10 + (c - '0');
    if (point) ++decimals;
  }
  // Catches a lone sign or a lone point.
  if (count == 0) return kBadNumber;
  out = Scaled{negative ? -v : v, decimals};
  return nullptr;
}

}  // namespace

ItemKind item_kind(const Field& f) {
  switch (f.type) {
    case kDate: case kDate14: return ItemKind::date;
    case kPeriod: case kPeriod15: return ItemKind::period;
    case kUnsignedBits: case kNumber: case kUnsignedNumber: case kValueList: case kFloat: case kNumber16:
      return ItemKind::number;
    default: return is_text_type(f.type) ? ItemKind::text : ItemKind::shown;
  }
}

bool unsigned_field(const Field& f) {
  return f.type == kUnsignedBits || f.type == kUnsignedNumber || f.type == kValueList;
}

int display_width(const Field& f) {
  if (f.width > 0) return f.width;
  switch (item_kind(f)) {
    case ItemKind::date: return 10;
    case ItemKind::period: return 7;
    case ItemKind::number: {
      const int bits = is_bit_field(f.type) ? f.size : 8 * f.size;
      // Digits of the largest value for the size, such as 65535 for 16 bits. The sign and a
      // decimal point are added below, so 16 bits with decimals take 5 + 1 + 1 = 7.
      const int digits = bits <= 8 ? 3 : bits <= 16 ? 5 : bits <= 32 ? 10 : 19;
      return digits + 1 + (f.decimals > 0 ? 1 : 0);
    }
    case ItemKind::text: return f.size;
    case ItemKind::shown: return 20;
  }
  return f.size;
}

std::string item_text(const Field& f, const std::uint8_t* record, std::uint32_t length) {
  if (item_kind(f) == ItemKind::date) {  // always two-digit days and months, as pictures have them
    const auto v = get_number(f, record, length);
    // A zero date shows as empty text, not as the first day of the range.
    if (!v || v->value == 0) return {};
    const std::int64_t d = v->value;
    char buf[32];
    // Undoes the packing of parse_date: 72231 leaves 63 after 194 years, and 63 is month 2 + 1 and
    // day 1 + 1, so 02.03.2024.
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", int(d % 372 % 31 + 1), int(d % 372 / 31 + 1),
                  int(d / 372 + kFirstYear));
    return buf;
  }
  return field_text(f, record, length);
}

const char* check_typed_key(const Field& f, std::string_view content) {
  const std::string_view t = trimmed(content);
  switch (item_kind(f)) {
    case ItemKind::text: return nullptr;
    case ItemKind::shown: return "";
    case ItemKind::number: {
      int signs = 0, points = 0;
      for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '+' || c == '-') {
          if (unsigned_field(f)) return kNoSign;
          // A sign may stand at the first place alone. "-" by itself passes as a beginning, and
          // store_typed refuses it if nothing follows.
          if (i != 0 || ++signs > 1) return "";
        } else if (c == '.' || c == ',') {
          if (++points > 1 || (f.decimals == 0 && f.type != kFloat)) return "";
        } else if (!digit(c)) {
          return "";
        }
      }
      return nullptr;
    }
    case ItemKind::date: case ItemKind::period:
      // Digits and separators: a wrong separator is named when the value is stored.
      for (const char c : t)
        if (std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 128) return "";
      return nullptr;
  }
  return nullptr;
}

const char* store_typed(const Field& f, std::string_view text, std::uint8_t* record, std::uint32_t length) {
  // Conversion works on a copy, which goes back into the record after the setter succeeds.
  std::vector<std::uint8_t> copy(record, record + length);
  const std::string_view t = trimmed(text);
  Scaled v;
  const char* refused = nullptr;
  switch (item_kind(f)) {
    case ItemKind::shown: return nullptr;
    case ItemKind::text: {
      // Texts keep their leading blanks, unlike the other kinds, which use the text trimmed at
      // both ends.
      std::string_view kept = text;
      while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
      if (kept.size() > static_cast<std::size_t>(f.size) || !set_text(f, copy.data(), length, std::string(kept)))
        return kTooLong;
      std::copy(copy.begin(), copy.end(), record);
      return nullptr;
    }
    case ItemKind::date:
      if (t.empty()) v = Scaled{0, 0};
      else refused = parse_date(t, v);
      break;
    case ItemKind::period:
      if (t.empty()) v = Scaled{0, 0};
      else refused = parse_period(t, v);
      break;
    case ItemKind::number:
      if (t.empty()) v = Scaled{0, 0};
      else refused = parse_number(t, unsigned_field(f), v);
      break;
  }
  if (refused) return refused;
  // A value that parsed can still be refused by the field itself.
  if (!set_number(f, copy.data(), length, v)) return kBadNumber;
  std::copy(copy.begin(), copy.end(), record);
  return nullptr;
}

}  // namespace telun::data::views
