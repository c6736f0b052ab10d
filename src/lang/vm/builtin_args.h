// builtin_args.h — what a built-in function reads its arguments with and builds its result
// from: checked numbers, integers and texts, and results in the number format of the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/value/eval_hooks.h"
#include "lang/value/value.h"

namespace telun::lang {

class BuiltinArgs {
 public:
  BuiltinArgs(ArgumentReader& reader, std::string_view function) : reader_(reader), function_(function) {}

  std::string_view function() const { return function_; }
  bool more() const { return reader_.more(); }
  // The next argument as a number (error 121 when it is missing or not a number).
  Num number();
  // Its integer part (error 121 outside lo..hi).
  std::int64_t integer(std::int64_t lo = INT64_MIN, std::int64_t hi = INT64_MAX);
  // A day number, or the date part of a date-and-time value.
  std::int64_t day();
  std::string text();
  Value any();
  std::string name();
  // Reads whatever arguments are left, so that the reader ends after the `)`.
  void skip_rest();
  // Error 121 naming this function and the argument just read.
  [[noreturn]] void fail() const;

 private:
  void need() const;
  ArgumentReader& reader_;
  std::string_view function_;
  int read_ = 0;
};

// Results.
Value integer_result(std::int64_t value);
// A double as a number with the given decimal places (a double of that display in the
// floating-point format); places are dropped when the value would not fit, and a value
// that does not fit even without them is the overflow error 94.
Value real_result(double value, int places);
Value text_result(std::string text);
// The integer part of a number, truncated toward zero (doubles included).
std::int64_t integer_part(const Num& n);
// A number brought to the given decimal places, truncated or rounded half away from zero.
Num to_places(const Num& x, int places, bool round);

}  // namespace telun::lang
