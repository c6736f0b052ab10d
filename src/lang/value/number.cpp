// number.cpp — stored number words to the working form and back, integer forms, text.
#include "lang/value/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "lang/value/decimal.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Converts numbers between the stored words of Number and the working form Num, and between Num
// and text. A stored number is its value words followed by a tag word that gives the places or the
// kind. The value is one 64-bit integer in the binary format, otherwise groups of nine decimal
// digits with the highest first. The current number_format() decides where the tag sits and how
// the words are read, so a number must be decoded under the layout it was encoded with.
constexpr std::uint32_t kWordBase = 1000000000u;

// Two's complement of the value words taken as one 32·W-bit integer, borrow from the last.
void negate_words(std::array<std::int32_t, 5>& w, int words) {
  // Unsigned arithmetic makes the wraparound defined. With two words, {0, 5} becomes {-1, -5}, and
  // a second call gives {0, 5} again, so the same routine serves both encoding and decoding.
  std::uint32_t borrow = 0;
  for (int i = words - 1; i >= 0; --i) {
    const std::uint32_t x = static_cast<std::uint32_t>(w[i]);
    const std::uint32_t r = 0u - x - borrow;
    borrow = (x != 0 || borrow) ? 1 : 0;
    w[i] = static_cast<std::int32_t>(r);
  }
}

std::string int128_text(Int128 v) {
  if (v >= INT64_MIN && v <= INT64_MAX) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(v));
    return std::string(buf, r.ptr);
  }
  const bool neg = v < 0;
  // Negating after the cast to unsigned gives the right magnitude even for the smallest Int128,
  // whose positive counterpart does not fit the signed type.
  unsigned __int128 m = neg ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  char buf[48];
  int i = 47;
  buf[i] = 0;
  // 128-bit divisions only for the digits above 64 bits.
  while (m > UINT64_MAX) {
    buf[--i] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  }
  std::uint64_t low = static_cast<std::uint64_t>(m);
  do {
    buf[--i] = static_cast<char>('0' + low % 10);
    low /= 10;
  } while (low != 0);
  if (neg) buf[--i] = '-';
  return std::string(&buf[i]);
}

}  // namespace

void set_number_format(int digit, bool floating) {
  NumberFormat& f = number_format();
  // Two, three or four value words hold 18, 27 or 36 digits in the decimal layout. A change moves
  // the tag word, so numbers stored before it can't be decoded after it.
  f.words = (digit == 6 || digit == 7) ? 3 : (digit == 8 || digit == 9) ? 4 : 2;
  f.floating = floating;
  f.decimal_words = floating;
}

// n must lie in 0 to 38, as the index is not checked; 10^38 is the largest power of ten an Int128
// holds.
Int128 pow10(int n) {
  static const auto table = [] {
    std::array<Int128, 39> t{};
    t[0] = 1;
    for (int i = 1; i < 39; ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  return table[n];
}

Int128 max_magnitude() {
  const NumberFormat& f = number_format();
  if (f.binary()) return kMaxFastMagnitude;
  return pow10(9 * f.words) - 1;
}

double Num::as_double() const {
  if (is_real()) return d;
  if (kind != Kind::scaled || places == 0) return static_cast<double>(v);
  return static_cast<double>(v) / std::pow(10.0, places);
}

Num decode(const Number& number) {
  const NumberFormat& f = number_format();
  const int W = f.words;
  const std::int32_t tag = number.w[W];
  Num n;
  // A real keeps its places in the hundreds of the tag, as encode writes kTagDouble + 100 *
  // places, so the remainder by 100 identifies it and the quotient gives the places.
  if (tag >= kTagDouble && tag % 100 == kTagDouble) {
    std::memcpy(&n.d, &number.w[0], sizeof n.d);
    n.kind = Num::Kind::real;
    n.places = static_cast<std::uint8_t>(std::min(tag / 100, kMaxPlaces));
    return n;
  }
  if (tag == kTagDateTime) n.kind = Num::Kind::date_time;
  else if (tag == kTagTimeOfDay) n.kind = Num::Kind::time_of_day;
  else n.places = static_cast<std::uint8_t>(tag >= 0 && tag <= kMaxPlaces ? tag : 0);
  if (f.binary()) {
    std::int64_t v;
    std::memcpy(&v, &number.w[0], sizeof v);
    n.v = v;
    return n;
  }
  std::array<std::int32_t, 5> w = number.w;
  // A group below 10^9 leaves the top bit of its word clear, so a negative first word can only
  // come from negate_words.
  const bool neg = w[0] < 0;
  if (neg) negate_words(w, W);
  Int128 m = 0;
  for (int i = 0; i < W; ++i) m = m * kWordBase + static_cast<std::uint32_t>(w[i]);
  n.v = neg ? -m : m;
  return n;
}

Number encode(const Num& num) {
  const NumberFormat& f = number_format();
  const int W = f.words;
  Number out;
  if (num.is_real()) {
    std::memcpy(&out.w[0], &num.d, sizeof num.d);
    out.w[W] = kTagDouble + 100 * num.places;
    return out;
  }
  out.w[W] = num.kind == Num::Kind::date_time ? kTagDateTime
           : num.kind == Num::Kind::time_of_day ? kTagTimeOfDay : num.places;
  if (f.binary()) {
    // Date-and-time words fill all 64 bits; scaled values keep to the format's digits.
    const Int128 limit = num.kind == Num::Kind::scaled ? kMaxFastMagnitude : INT64_MAX;
    if (num.v > limit || num.v < -limit) raise_overflow('+');
    const std::int64_t v = static_cast<std::int64_t>(num.v);
    std::memcpy(&out.w[0], &v, sizeof v);
    return out;
  }
  const bool neg = num.v < 0;
  unsigned __int128 m = neg ? -static_cast<unsigned __int128>(num.v) : static_cast<unsigned __int128>(num.v);
  if (m > static_cast<unsigned __int128>(max_magnitude())) raise_overflow('+');
  // The lowest nine digits go into the last value word: with two words, 1234567890123 is stored as
  // 1234 and 567890123.
  for (int i = W - 1; i >= 0; --i) {
    out.w[i] = static_cast<std::int32_t>(m % kWordBase);
    m /= kWordBase;
  }
  if (neg) negate_words(out.w, W);
  return out;
}

Num decode_bytes(const std::uint8_t* bytes) {
  // Fast path of the default format: a 64-bit integer and its tag.
  const NumberFormat& f = number_format();
  if (f.binary()) {
    std::int32_t tag;
    std::memcpy(&tag, bytes + 8, 4);
    // Only a plain scaled number takes the short way; a tag outside this range goes through decode
    // below.
    if (tag >= 0 && tag <= kMaxPlaces) {
      std::int64_t v;
      std::memcpy(&v, bytes, 8);
      return Num::scaled_value(v, tag);
    }
  }
  Number n;
  std::memcpy(n.w.data(), bytes, f.size());
  return decode(n);
}

void encode_bytes(const Num& num, std::uint8_t* bytes) {
  const NumberFormat& f = number_format();
  if (f.binary() && num.kind == Num::Kind::scaled && num.v <= INT64_MAX && num.v >= INT64_MIN) {
    const std::int64_t v = static_cast<std::int64_t>(num.v);
    const std::int32_t tag = num.places;
    std::memcpy(bytes, &v, 8);
    std::memcpy(bytes + 8, &tag, 4);
    return;
  }
  const Number n = encode(num);
  std::memcpy(bytes, n.w.data(), f.size());
}

Number number_from_int(std::int64_t value) { return encode(Num::integer(value)); }

// The tag is not looked at, so 12.5 stored with one place gives 125. In the decimal layout only
// the last two words are read, which covers values of up to 18 digits.
std::int64_t number_to_int(const Number& number) {
  const NumberFormat& f = number_format();
  // The low word is cast to unsigned first; sign extension would otherwise overwrite the high
  // half.
  if (f.binary()) return static_cast<std::uint32_t>(number.w[0]) | (static_cast<std::int64_t>(number.w[1]) << 32);
  std::array<std::int32_t, 5> w = number.w;
  const bool neg = w[0] < 0;
  if (neg) negate_words(w, f.words);
  const std::int64_t v = static_cast<std::int64_t>(static_cast<std::uint32_t>(w[f.words - 2])) * kWordBase +
                         static_cast<std::uint32_t>(w[f.words - 1]);
  return neg ? -v : v;
}

Number negate(const Number& number) {
  const NumberFormat& f = number_format();
  Number out = number;
  const std::int32_t tag = number.w[f.words];
  if (tag >= kTagDouble && tag % 100 == kTagDouble) {
    double d;
    std::memcpy(&d, &out.w[0], sizeof d);
    d = -d;
    std::memcpy(&out.w[0], &d, sizeof d);
  } else if (f.binary()) {
    std::int64_t v;
    std::memcpy(&v, &out.w[0], sizeof v);
    // Subtracting as unsigned keeps the smallest 64-bit value from overflowing; it wraps to
    // itself.
    v = static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(v));
    std::memcpy(&out.w[0], &v, sizeof v);
  } else {
    negate_words(out.w, f.words);
  }
  return out;
}

bool is_negative(const Number& number) { return decode(number).negative(); }

std::string to_text(const Num& num) {
  if (num.is_real()) {
    char buf[400];
    // The # flag prints the point even with zero places, so the zeros trimmed below are only those
    // after a point: 100 is printed as "100." and ends as "100".
    std::snprintf(buf, sizeof buf, "%#22.*f", static_cast<int>(num.places), num.d);
    std::string s(buf);
    const std::size_t first = s.find_first_not_of(' ');
    s.erase(0, first == std::string::npos ? s.size() : first);
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (number_settings().decimal_point != '.')
      for (char& c : s) if (c == '.') c = number_settings().decimal_point;
    return s;
  }
  if (num.kind != Num::Kind::scaled || num.places == 0) return int128_text(num.v);
  const bool neg = num.v < 0;
  std::string digits = int128_text(neg ? -num.v : num.v);
  // Zeros are added until one digit stands before the point: 5 with three places becomes "0005"
  // and then "0.005". Trailing zeros stay, unlike for reals, so 250 with two places gives "2.50".
  if (digits.size() <= num.places) digits.insert(0, num.places + 1 - digits.size(), '0');
  digits.insert(digits.size() - num.places, 1, number_settings().decimal_point);
  return neg ? "-" + digits : digits;
}

// Everything passes through a double and gets 16 places, so long values are rounded, and the
// configured decimal point is not applied.
std::string to_report_text(const Num& num) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%1.16f", num.as_double());
  return buf;
}

// On false, pos and out are unchanged. A sign must touch the number, ".5" is accepted, and "5." is
// read as 5 with pos left on the point, because a point counts only when a digit follows.
bool parse_number(std::string_view text, std::size_t& pos, Num& out) {
  std::size_t p = pos;
  bool neg = false;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) neg = text[p++] == '-';
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  if (!digit(p) && !(p < text.size() && text[p] == '.' && digit(p + 1))) return false;
  const int capacity = number_format().max_digits();
  Int128 v = 0;
  int digits = 0, places = 0;
  bool point = false;
  for (; p < text.size(); ++p) {
    const char c = text[p];
    if (c == '.' && !point && digit(p + 1)) { point = true; continue; }
    if (c < '0' || c > '9') break;
    // Zeros after the point do count: "0.05" uses two digits and gives v = 5 with two places.
    if (digits == 0 && c == '0' && !point) continue;  // leading zeros take no room
    // Checking before the digit is added keeps v within the format's digit capacity.
    if (++digits > capacity || places >= kMaxPlaces) raise_overflow('+');
    v = v * 10 + (c - '0');
    if (point) ++places;
  }
  if (number_format().binary() && v > INT64_MAX) raise_overflow('+');
  out = Num::scaled_value(neg ? -v : v, places);
  pos = p;
  return true;
}

}  // namespace telun::lang
