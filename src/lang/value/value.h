// value.h — a value as the evaluators hand it around: logical, string or number.
#pragma once

#include <string>

#include "lang/value/number.h"

namespace telun::lang {

struct Value {
  enum class Type : std::uint8_t { number, string, logical };
  Type type = Type::number;
  bool yes = false;      // logical
  std::string text;      // string (internal 8-bit text)
  Num num;               // number

  static Value of(const Num& n) { Value v; v.num = n; return v; }
  static Value of_text(std::string s) { Value v; v.type = Type::string; v.text = std::move(s); return v; }
  static Value of_logical(bool b) { Value v; v.type = Type::logical; v.yes = b; return v; }
  bool is_number() const { return type == Type::number; }
  bool is_string() const { return type == Type::string; }
  bool is_logical() const { return type == Type::logical; }
};

}  // namespace telun::lang
