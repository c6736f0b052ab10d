// expr_value.h — the value evaluator: numbers, strings and conditional expressions read
// from a statement's text at a scan position.
//
// Repeated evaluation of the same text is fast: each expression text is parsed once into
// a small operation list (cached by its text) and then run; the run still looks every
// variable up and calls every function, so the result is always the evaluation of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/value.h"

namespace telun::lang {

// Run-time errors of the evaluators.
inline constexpr int kErrOperator = 63;          // unexpected character in operator position
inline constexpr int kErrParenthesis = 121;      // unbalanced parenthesis
inline constexpr int kErrConditional = 366;      // {c ? a : b} without `?` or `}`
inline constexpr int kErrUndefined = 100;        // "Nedefinovaná proměnná!" + name (detail)
inline constexpr int kErrNotFunction = 349;      // neither built-in nor subroutine
inline constexpr int kErrName = 229;
inline constexpr int kErrNameEnd = 230;

// Where an expression stops. The evaluator always stops, without error, at the end of the
// text and at `;` `,` `:` `?` `}` `]`; after a blank, at any character that cannot continue
// it (the rest of the line belongs to the statement).
enum EvalStop : unsigned {
  stop_default = 0,
  stop_at_paren = 1,      // a `)` of no open parenthesis ends it (arguments, conditions)
  stop_at_compare = 2,    // comparison and logical characters end it (condition operands)
  stop_at_slash = 4,      // `/` ends it (the low/high ranges of value lists)
};

// A number: leaves pos after the expression. target_places >= 0 gives the declared places
// of the assignment target (divisions compute at least that many).
Num eval_number(std::string_view text, std::size_t& pos, int target_places = -1, unsigned stop = stop_default);
// A string (numbers are turned into text).
std::string eval_string(std::string_view text, std::size_t& pos, unsigned stop = stop_default);
// Whatever the expression gives.
Value eval_value(std::string_view text, std::size_t& pos, unsigned stop = stop_default);

// Assignment target: a name, then optional places as `:n` or `[n]`.
struct AssignTarget {
  std::string name;
  int places = -1;
};
AssignTarget read_target(std::string_view text, std::size_t& pos);

// .setn a [= b ...] = expression: stores the number into every target; pos after it.
void assign_number(std::string_view text, std::size_t& pos);
// .sets a [= b ...] = string expression.
void assign_string(std::string_view text, std::size_t& pos);

// Drops every parsed expression (for tests and after a program is replaced).
void clear_expression_cache();

// Text of a number for string contexts.
std::string number_text(const Num& num);

}  // namespace telun::lang
