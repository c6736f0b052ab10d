// conditions.h — the condition evaluator of .if, .ifnot, .do, .rep, #if, #ifnot and
// the conditional expression, and the string comparison rules it uses.
#pragma once

#include <cstddef>
#include <string_view>

namespace telun::lang {

// Evaluates a condition at pos. With inside_parens the condition ends at the `)` that closes
// it (pos is left after that `)`; run-time error 23 when it is missing); otherwise at the end
// of the text or a `?`. Single `&` and `|` are and/or here, so strings join only with `+`.
bool eval_condition(std::string_view text, std::size_t& pos, bool inside_parens = true);

// A whole condition text, as the compiler's #if( and #ifnot( lines give it (without the
// parentheses, or with them: a text starting with `(` ... `)` is taken as one group).
bool condition_holds(std::string_view condition_text);

// Comparison codes of keyword class 11.
enum class Compare : int { eq = 0, ne = 1, lt = 2, le = 3, ge = 4, gt = 5, fold_case = 6, fold_all = 7 };

// Reads a comparison operator at pos (blanks skipped first); false when none is there.
bool read_compare(std::string_view text, std::size_t& pos, Compare& op);

// Whether a three-way comparison result c satisfies op (the folded operators count as equality).
// Which results satisfy op: bit 0 below, bit 1 equal, bit 2 above.
inline unsigned char order_mask(Compare op) {
  constexpr unsigned char kHolds[8] = {0b010, 0b101, 0b001, 0b011, 0b110, 0b100, 0b010, 0b010};
  return kHolds[static_cast<int>(op) & 7];
}
inline bool order_holds(Compare op, int c) { return (order_mask(op) >> ((c > 0) - (c < 0) + 1)) & 1; }

// String order: trailing blanks ignored, common length byte by byte, then shorter first.
int compare_strings(std::string_view a, std::string_view b);
// `~=` (case folded) and `~~` (case and accents folded) equality, over 16-bit characters.
bool equal_folded(std::string_view a, std::string_view b, bool fold_accents);

}  // namespace telun::lang
