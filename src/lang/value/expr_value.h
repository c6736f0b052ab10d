// expr_value.h — the value evaluator: numbers, strings and conditional expressions read
// from a statement's text at a scan position.
//
// Repeated evaluation of the same text is fast: each expression text is parsed once (cached
// by its text, found again through a small direct-mapped table) and then run; the run still
// looks every variable up and calls every function, so the result is always the evaluation
// of the text. Variable lookups go through positions kept per reference while the variable
// area's generation is unchanged; numbers that fit in 64 bits are computed there, anything
// else by the exact decimal rules. A caller that runs the same line again and again can
// skip even the text lookup with a Prepared handle (below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lang/value/number.h"
#include "lang/value/value.h"
#include "lang/value/variables.h"

namespace telun::lang {

// How deep parentheses, signs, `!`, braces and function calls may nest in one expression
// (calls: counted through the evaluations they start).
inline constexpr int kMaxExpressionNesting = 200;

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
// A variable name where a statement takes one, after blanks: element indices are
// evaluated (a{5} is a005).
std::string read_variable_name(std::string_view text, std::size_t& pos);

// .setn a [= b ...] = expression: stores the number into every target; pos after it.
void assign_number(std::string_view text, std::size_t& pos);
// .sets a [= b ...] = string expression.
void assign_string(std::string_view text, std::size_t& pos);

// --- Prepared texts ---
// A statement text parsed once, for the interpreter to keep with its line and run many
// times: each run is the same evaluation as the text function of the same name (every
// variable looked up, every function called, pos advanced by the same length). Preparing
// raises the errors that parsing the text raises. Copies share the parse; a handle stays
// usable after clear_expression_cache(). A default-constructed handle may not be run.
struct Tree;
struct Assignment;
struct QuickForm;
class Prepared {
 public:
  enum class Kind : std::uint8_t { number, string, value, condition, assign_number, assign_string };
  Prepared() = default;
  explicit operator bool() const { return tree_ || assignment_; }
  Kind kind() const { return kind_; }

 private:
  Prepared(Kind kind, std::shared_ptr<const Tree> tree, std::shared_ptr<const Assignment> assignment,
           int target_places = -1)
      : kind_(kind), target_places_(target_places), tree_(std::move(tree)), assignment_(std::move(assignment)) {}
  friend Prepared prepare_number(std::string_view, std::size_t, int, unsigned);
  friend Prepared prepare_string(std::string_view, std::size_t, unsigned);
  friend Prepared prepare_value(std::string_view, std::size_t, unsigned);
  friend Prepared prepare_condition(std::string_view, std::size_t, bool);
  friend Prepared prepare_assign_number(std::string_view, std::size_t);
  friend Prepared prepare_assign_string(std::string_view, std::size_t);
  friend Num eval_number(const Prepared&, std::size_t&);
  friend std::string eval_string(const Prepared&, std::size_t&);
  friend Value eval_value(const Prepared&, std::size_t&);
  friend bool eval_condition(const Prepared&, std::size_t&);
  friend void assign(const Prepared&, std::size_t&);
  friend bool quick_form_of(const Prepared&, QuickForm&);
  friend bool run_fast_condition(const Prepared&, bool&);
  friend bool assign_fast(const Prepared&);
  friend std::size_t prepared_length(const Prepared&);
  Kind kind_ = Kind::number;
  int target_places_ = -1;
  std::shared_ptr<const Tree> tree_;
  std::shared_ptr<const Assignment> assignment_;
};

// Parse the text at pos as eval_number / eval_string / eval_value / eval_condition would.
Prepared prepare_number(std::string_view text, std::size_t pos, int target_places = -1, unsigned stop = stop_default);
Prepared prepare_string(std::string_view text, std::size_t pos, unsigned stop = stop_default);
Prepared prepare_value(std::string_view text, std::size_t pos, unsigned stop = stop_default);
Prepared prepare_condition(std::string_view text, std::size_t pos, bool inside_parens = true);
// Parse the text at pos as assign_number / assign_string would.
Prepared prepare_assign_number(std::string_view text, std::size_t pos);
Prepared prepare_assign_string(std::string_view text, std::size_t pos);

// Run a handle of the matching kind; pos advances by the length of its text.
Num eval_number(const Prepared& number, std::size_t& pos);
std::string eval_string(const Prepared& string, std::size_t& pos);
Value eval_value(const Prepared& value, std::size_t& pos);
bool eval_condition(const Prepared& condition, std::size_t& pos);
void assign(const Prepared& assignment, std::size_t& pos);

// A prepared condition whose comparisons all run in 64 bits (numbers, number variables and
// built-ins with a 64-bit form), decided without the tree walk; false: run it as usual
// (nothing was changed).
bool run_fast_condition(const Prepared& condition, bool& holds);
// A prepared number assignment stored through the 64-bit code of its expression; false:
// nothing stored, run it as usual.
bool assign_fast(const Prepared& assignment);

// The length of the text a prepared handle reads.
std::size_t prepared_length(const Prepared& prepared);

// The two-operand forms (`i < 100`, `s = s + i`, `k = 0`) of a prepared condition or number
// assignment, taken apart for runs without any lookup: each operand is a constant or the
// place where its variable was last found. A run gives up (false, nothing stored) whenever
// a place is stale or a value is not a plain 64-bit number; the statement's command then
// runs as usual.
// The two-operand shapes, as the evaluator finds them in a parsed tree and as QuickForm
// holds them.
enum QuickKind : std::uint8_t { quick_none, quick_compare, quick_lone, quick_add, quick_subtract };

// Their arithmetic: a alone, a + b or a − b in 64 bits; false when it leaves them.
inline bool quick_sum(QuickKind kind, std::int64_t a, std::int64_t b, std::int64_t& value) {
  if (kind == quick_lone) {
    value = a;
    return true;
  }
  const bool over = kind == quick_add ? __builtin_add_overflow(a, b, &value) : __builtin_sub_overflow(a, b, &value);
  return !over && fits_fast(value);
}

// Whether a compares to b as the operator's order_mask asks.
inline bool quick_holds(unsigned char mask, std::int64_t a, std::int64_t b) {
  return (mask >> ((a > b) - (a < b) + 1)) & 1;
}

struct QuickForm {
  QuickKind kind = quick_none;
  std::uint8_t holds = 0;               // compare: order_mask of the operator
  std::uint8_t places[2] = {};
  const VarSlot* slot[2] = {};          // null: the constant value[i]
  std::int64_t value[2] = {};
  const VarSlot* target = nullptr;      // assignment: its single target
};
// false (f.kind none) when the prepared text has no such form.
bool quick_form_of(const Prepared& prepared, QuickForm& f);

// The runs check the number format once; each operand is a constant or a current slot.
inline bool quick_operand(const QuickForm& f, int i, const VariableArea& area, std::int64_t& v, int& p) {
  const VarSlot* slot = f.slot[i];
  if (!slot) {
    v = f.value[i], p = f.places[i];
    return true;
  }
  return area.number_slot_current(*slot) && area.scaled_at(slot->value, v, p);
}

inline bool run_quick_condition(const QuickForm& f, const VariableArea& area, bool& holds) {
  std::int64_t a, b;
  int pa, pb;
  if (f.kind != quick_compare || !number_format().binary() || !quick_operand(f, 0, area, a, pa) ||
      !quick_operand(f, 1, area, b, pb) || pa != pb)
    return false;
  holds = quick_holds(f.holds, a, b);
  return true;
}

// Without the watch hook only (a watched store goes the long way).
inline bool run_quick_assignment(const QuickForm& f, VariableArea& area) {
  std::int64_t a, b = 0, value;
  int pa, pb = 0;
  if (f.kind < quick_lone || !number_format().binary() || number_format().floating || area.on_store ||
      !quick_operand(f, 0, area, a, pa))
    return false;
  if (f.kind != quick_lone && (!quick_operand(f, 1, area, b, pb) || pa != pb)) return false;
  if (!quick_sum(f.kind, a, b, value) || !area.number_slot_current(*f.target)) return false;
  area.put_scaled_at(f.target->value, value, pa);
  return true;
}

// Drops every parsed expression (for tests and after a program is replaced).
void clear_expression_cache();
// The bytes the store of parsed expressions holds (each parse keeps the text it was read
// from); it is emptied past 64 MB between evaluations.
std::size_t expression_cache_bytes();

// Text of a number for string contexts.
std::string number_text(const Num& num);

}  // namespace telun::lang
