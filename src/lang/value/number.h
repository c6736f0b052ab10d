// number.h — the stored number: W value words and a tag word, its two word forms, and
// the working form that arithmetic computes with.
//
// Stored form (in variable entries, .varsave files, record bindings): W = 2, 3 or 4 value
// words then the tag word, each a little-endian 32-bit integer (12, 16 or 20 bytes).
//   binary form  (W = 2, no floating point): words 0..1 are one signed 64-bit integer, low word first;
//   decimal form (W = 3 or 4, or floating point): base 10^9 digits, most significant first; a
//                negative number is the two's complement of all 32·W bits of its magnitude.
// Tag: 0..59 scaled decimal places, 60 date and time, 62 time of day (both held like integers),
// 61 + 100·d a double in the first 8 bytes shown with d decimals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telun::lang {

using Int128 = __int128;

inline constexpr int kTagDateTime = 60;
inline constexpr int kTagDouble = 61;
inline constexpr int kTagTimeOfDay = 62;
inline constexpr int kMaxPlaces = 59;

// The number format of the run, set once at start-up from the precision digit.
struct NumberFormat {
  int words = 2;               // W
  bool floating = false;       // arithmetic results are doubles (.oldari / .newari switch it)
  // The stored form is chosen once, at start-up: W = 2 uses the decimal form only when the
  // init file asks for floating-point arithmetic, so switching the arithmetic later never
  // changes how the numbers already stored are read.
  bool decimal_words = false;
  bool binary() const { return words == 2 && !decimal_words; }
  int size() const { return 4 * (words + 1); }
  int max_digits() const { return binary() ? 18 : 9 * words; }
};

// Run-time number settings that commands may change while a program runs.
struct NumberSettings {
  bool rounding = false;       // division and rescaling round half away from zero
  char decimal_point = '.';    // separator written by number-to-text
};

// Shared: the run's number format, written only by the main interpreter thread.
// Constant-initialised, so usable from any static initialiser; inline for the evaluators.
inline NumberFormat g_number_format;
inline NumberSettings g_number_settings;
inline NumberFormat& number_format() { return g_number_format; }
inline NumberSettings& number_settings() { return g_number_settings; }
// Sets the format from a precision digit (4..9, anything else counts as 4) and the F flag.
void set_number_format(int precision_digit, bool floating);

// One number in its stored word layout (only the first format().words + 1 words are used;
// the tag is words[W]).
struct Number {
  std::array<std::int32_t, 5> w{};
};

// The working form: what a stored number means.
struct Num {
  enum class Kind : std::uint8_t { scaled, real, date_time, time_of_day };
  Kind kind = Kind::scaled;
  std::uint8_t places = 0;     // decimal places (scaled) or display decimals (real)
  Int128 v = 0;                // value × 10^places, or the integer of a date/time value
  double d = 0;                // the double of kind real

  static Num integer(std::int64_t value) { Num n; n.v = value; return n; }
  static Num scaled_value(Int128 value, int places) { Num n; n.v = value; n.places = static_cast<std::uint8_t>(places); return n; }
  static Num real_value(double value, int display_places) {
    Num n; n.kind = Kind::real; n.d = value; n.places = static_cast<std::uint8_t>(display_places); return n;
  }
  bool is_real() const { return kind == Kind::real; }
  double as_double() const;
  bool is_zero() const { return is_real() ? d == 0 : v == 0; }
  bool negative() const { return is_real() ? d < 0 : v < 0; }
};

// Stored words <-> working form, in the current format. encode raises the overflow error
// (94) when a scaled value does not fit in the format's digits.
Num decode(const Number& number);
Number encode(const Num& num);
// Straight from and to the bytes of a variable entry (size number_format().size()).
Num decode_bytes(const std::uint8_t* bytes);
void encode_bytes(const Num& num, std::uint8_t* bytes);

// Integer store and read as the data model gives them.
Number number_from_int(std::int64_t value);
std::int64_t number_to_int(const Number& number);
// Negation in the stored form: two's complement words, integer negation, or sign of a double.
Number negate(const Number& number);
// Whether the stored number is negative.
bool is_negative(const Number& number);

// Largest magnitude of the format's digits (10^digits - 1).
Int128 max_magnitude();
// The 64-bit paths keep to 18 digits, the capacity of the binary form; a value past it
// goes to the exact rules, which raise the overflow error where the format is full.
inline constexpr std::int64_t kMaxFastMagnitude = 999999999999999999;
inline bool fits_fast(std::int64_t v) { return v >= -kMaxFastMagnitude && v <= kMaxFastMagnitude; }
// 10^n for n in 0..38.
Int128 pow10(int n);

// Number to text: a scaled decimal with exactly its places, a double through "%#22.Nf"
// with trailing zeros and point removed, date/time values as their integer.
std::string to_text(const Num& num);
// The "%1.16f" form used in error reports.
std::string to_report_text(const Num& num);
// Reads a literal number from text at pos: optional sign, digits, optional point and decimals.
// Returns false (pos unchanged) when no digit is there. Digits beyond the format's capacity
// raise the overflow error.
bool parse_number(std::string_view text, std::size_t& pos, Num& out);

}  // namespace telun::lang
