// builtins_keys.cpp — frpa and topa: values in the sortable form of index keys (the bytes
// of the little-endian value in reverse order, the leading byte offset by 128).
#include <cstring>
#include <string>

#include "lang/vm/builtin_args.h"
#include "lib/builtin_functions.h"
#include "lang/value/day_numbers.h"

namespace telun::lang {
namespace {

// A date key holds the ordinal day (1 January of year 1 is day 1).
constexpr std::int64_t kOrdinalOf1830 = 668029;

// The numbers are what a program passes as the kind argument, so they must keep their values. 0 is
// the one gap in -2..3, and key_kind rejects it.
enum KeyKind : int { key_text = -1, key_int32 = -2, key_int16 = 1, key_date = 2, key_double = 3 };

// Text has no fixed size and gives 0; frpa and topa both return for text before they ask for a
// size.
std::size_t key_size(int kind) {
  switch (kind) {
    case key_int16: return 2;
    case key_int32: case key_date: return 4;
    case key_double: return 8;
    default: return 0;
  }
}

int key_kind(BuiltinArgs& args) {
  const int kind = static_cast<int>(args.integer(-2, 3));
  if (kind == 0) args.fail();
  return kind;
}

// Adding 128 flips the sign bit, so negative integers sort before positive ones when bytes compare
// as unsigned: as int16, -1 becomes 7F FF and 1 becomes 80 01. The size must be at least 1.
std::string to_key(const unsigned char* little_endian, std::size_t size) {
  std::string key(size, '\0');
  for (std::size_t i = 0; i < size; ++i) key[i] = static_cast<char>(little_endian[size - 1 - i]);
  key[0] = static_cast<char>(static_cast<unsigned char>(key[0]) + 128);
  return key;
}

// Adding 128 a second time wraps modulo 256 and restores the leading byte. The caller must make
// sure that key holds size bytes.
void from_key(std::string_view key, unsigned char* little_endian, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) little_endian[size - 1 - i] = static_cast<unsigned char>(key[i]);
  little_endian[size - 1] = static_cast<unsigned char>(little_endian[size - 1] + 128);
}

}  // namespace

Value fn_frpa(BuiltinArgs& args) {
  const std::string key = args.text();
  const int kind = key_kind(args);
  if (kind == key_text) return text_result(key);
  const std::size_t size = key_size(kind);
  // A longer key is accepted; only its leading bytes are read.
  if (key.size() < size) args.fail();
  unsigned char bytes[8];
  from_key(key, bytes, size);
  switch (kind) {
    case key_int16: { std::int16_t v; std::memcpy(&v, bytes, 2); return integer_result(v); }
    case key_int32: { std::int32_t v; std::memcpy(&v, bytes, 4); return integer_result(v); }
    case key_date: {
      std::int32_t v; std::memcpy(&v, bytes, 4);
      return integer_result(dates::from_calendar_days(v - kOrdinalOf1830));
    }
    default: { double v; std::memcpy(&v, bytes, 8); return real_result(v, 6); }
  }
}

Value fn_topa(BuiltinArgs& args) {
  // Read without a type, because the kind that decides between text and number comes only as the
  // second argument.
  const Value value = args.any();
  const int kind = key_kind(args);
  if (kind == key_text) {
    if (!value.is_string()) args.fail();
    return text_result(value.text);
  }
  if (!value.is_number()) args.fail();
  unsigned char bytes[8];
  switch (kind) {
    case key_int16: case key_int32: case key_date: {
      std::int64_t v = integer_part(value.num);
      // Converted before the range check, so the limit applies to the ordinal that is stored.
      if (kind == key_date) v = dates::calendar_days(v) + kOrdinalOf1830;
      const std::int64_t limit = kind == key_int16 ? INT16_MAX : INT32_MAX;
      // The lower bound is one further from zero than the upper: -32768 to 32767 for int16.
      if (v > limit || v < -limit - 1) args.fail();
      const std::int32_t v32 = static_cast<std::int32_t>(v);
      const std::int16_t v16 = static_cast<std::int16_t>(v);
      if (kind == key_int16) std::memcpy(bytes, &v16, 2); else std::memcpy(bytes, &v32, 4);
      break;
    }
    default: {
      const double d = value.num.as_double();
      std::memcpy(bytes, &d, 8);
    }
  }
  return text_result(to_key(bytes, key_size(kind)));
}

}  // namespace telun::lang
