// expr_value.cpp — evaluation of parsed expressions and conditions, the argument reader of
// function calls, and the assignment statements' targets.
#include "lang/expr_value.h"

#include <cstring>

#include "lang/decimal.h"
#include "lang/eval_hooks.h"
#include "lang/expr_string.h"
#include "lang/expr_tree.h"
#include "lang/variables.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Evaluates expression and condition texts and stores the results of assignments. The eval
// functions take a cached tree for the text at pos, hold a DepthGuard while walking it, and
// advance pos by the consumed length only after the walk succeeds. evaluate computes values and
// test computes truths, each calling the other where a tree mixes the two; numeric subtrees may go
// through fast_number first. Function calls leave through the shared hooks, which read their
// arguments lazily from the tree's text.
constexpr unsigned kStringContext = 0x100;

// Marks an evaluation as running, so that a nested parse does not drop the tree being walked from
// the cache. Being a destructor, the decrement also happens when a run-time error unwinds the
// walk.
struct DepthGuard {
  DepthGuard() { ++evaluation_depth(); }
  ~DepthGuard() { --evaluation_depth(); }
};

[[noreturn]] void undefined(const std::string& name) {
  raise_error(kErrUndefined, os::utf8_to_internal("Nedefinovaná proměnná! ") + name);
}

void read_variable(const std::string& name, Value& out) {
  VariableArea& area = variables();
  const Lookup r = area.find(name);
  if (!r.found) {
    // A stored variable wins over the hook, which is asked only for names starting with $ that
    // were not found. A hook that returns nothing leads to the undefined error.
    if (!name.empty() && name[0] == '$') {
      const auto& hook = eval_hooks().state_variable;
      if (hook) {
        if (auto v = hook(name)) { out = std::move(*v); return; }
      }
    }
    undefined(name);
  }
  switch (r.type) {
    case VarType::number:
      // Only the type and its matching member are set; the other members of a reused out keep old
      // contents, so readers must go by type.
      out.type = Value::Type::number;
      out.num = area.number_at(r.value);
      return;
    case VarType::string:
      out.type = Value::Type::string;
      out.text.assign(area.string_at(r.value));
      return;
    case VarType::logical:
      out.type = Value::Type::logical;
      out.yes = area.logical_at(r.value);
      return;
    case VarType::binding_number:
      out.type = Value::Type::number;
      // The number of a binding lies behind its header of kBindingSize bytes.
      out.num = area.number_at(r.value + static_cast<std::uint32_t>(kBindingSize));
      return;
    case VarType::binding_data: {
      std::uint32_t d;
      // The data length is a 32-bit field at byte 8 of the binding header, and the data starts
      // right after the header. memcpy reads the field without requiring alignment.
      std::memcpy(&d, area.data() + r.value + 8, 4);
      out.type = Value::Type::string;
      out.text.assign(reinterpret_cast<const char*>(area.data() + r.value + kBindingSize), d);
      return;
    }
    default:
      raise_error(kErrOperator, name);
  }
}

// Builds the flat name under which an array element is stored: the indices are appended in order,
// padded to at least three digits. X with indices 5 and 12 becomes X005012, and index 1234 keeps
// its four digits.
std::string element_name(const Tree& t, const Node& n, int target_places) {
  std::string name = n.name;
  for (const int k : n.kids) {
    Value v;
    evaluate(t, k, v, -1);
    if (!v.is_number()) raise_error(kErrOperator, n.name);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(rescale(v.num, 0).v));
    name += digits;
  }
  return name;
}

// Reads call arguments one after another from the argument span. Each reader starts at p_, takes
// one argument and the comma after it, so the callee's order of calls decides how the text is
// interpreted. The text is only viewed, so the tree must outlive this object.
class TextArguments final : public ArgumentReader {
 public:
  TextArguments(std::string_view text, std::size_t begin, std::size_t end) : t_(text), p_(begin), end_(end) {}
  bool more() const override {
    // Skips spaces on a copy, so asking does not move the reader.
    std::size_t p = p_;
    while (p < end_ && t_[p] == ' ') ++p;
    return p < end_;
  }
  Num number() override {
    // Cutting the text at end_ but not at p_ hides what follows the call while positions stay
    // relative to the whole text.
    const Num n = eval_number(t_.substr(0, end_), p_, -1, stop_at_paren);
    separator();
    return n;
  }
  std::string text() override {
    std::string s = eval_string(t_.substr(0, end_), p_, stop_at_paren);
    separator();
    return s;
  }
  Value any() override {
    Value v = eval_value(t_.substr(0, end_), p_, stop_at_paren);
    separator();
    return v;
  }
  // Returns the argument unevaluated, spaces included. Commas inside parentheses or quotes do not
  // end it: from f(a,b),c the first call gives f(a,b).
  std::string_view raw() override {
    const std::size_t start = p_;
    int depth = 0;
    for (; p_ < end_; ++p_) {
      const char c = t_[p_];
      // The same character closes the quoted part. The cast matters where char is signed, as 0xAC
      // would otherwise never match.
      if (c == '"' || c == '@' || static_cast<unsigned char>(c) == 0xAC) {
        const std::size_t e = t_.find(c, p_ + 1);
        p_ = e == std::string_view::npos || e > end_ ? end_ : e;
        // Leaves before the loop's increment can push p_ beyond end_ when the quote is not closed.
        if (p_ == end_) break;
      } else if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (c == ',' && depth == 0) break;
    }
    const std::string_view r = t_.substr(start, p_ - start);
    separator();
    return r;
  }
  std::string name() override {
    while (p_ < end_ && t_[p_] == ' ') ++p_;
    // Subscripts inside the name are evaluated as numbers and brought to zero places.
    std::string n = read_name(t_.substr(0, end_), p_, [](std::string_view text, std::size_t& pos) {
      return static_cast<std::int64_t>(rescale(eval_number(text, pos), 0).v);
    });
    separator();
    return n;
  }

 private:
  // The comma is optional, so the last argument needs no special case.
  void separator() {
    while (p_ < end_ && t_[p_] == ' ') ++p_;
    if (p_ < end_ && t_[p_] == ',') ++p_;
  }
  std::string_view t_;
  std::size_t p_, end_;
};

void call_function(const Tree& t, const Node& n, Value& out) {
  EvalHooks& hooks = eval_hooks();
  if (hooks.builtin) {
    TextArguments args(t.text, n.args_begin, n.args_end);
    // An empty result means the name is not a built-in function, and the subroutine hook gets its
    // turn.
    if (auto v = hooks.builtin(n.name, args)) {
      out = std::move(*v);
      return;
    }
  }
  if (!hooks.call_subroutine) raise_error(kErrNotFunction, n.name);
  // A fresh reader starts at the first argument again, whatever the built-in hook has already
  // consumed.
  TextArguments args(t.text, n.args_begin, n.args_end);
  out = hooks.call_subroutine(n.name, args);
}

std::string as_text(const Value& v) {
  if (v.is_string()) return v.text;
  if (v.is_logical()) return v.yes ? "y" : "n";
  return number_text(v.num);
}

// Two numbers compare by value and two strings as strings. Mixed types are compared as text, so
// the number 10 against the string "9" is a string comparison.
int compare_values(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) return compare(a.num, b.num);
  if (a.is_string() && b.is_string()) return compare_strings(a.text, b.text);
  return compare_strings(as_text(a), as_text(b));
}

bool item_holds(Compare op, const Value& a, const Value& low, const Value* high) {
  if (high) {
    // Both bounds belong to the range. For 10 to 20, lt holds below 10, le up to 10, gt above 20
    // and ge from 20 on; the value 15 satisfies none of these four, only the default case.
    const bool inside = compare_values(a, low) >= 0 && compare_values(a, *high) <= 0;
    switch (op) {
      case Compare::ne: return !inside;
      case Compare::lt: return compare_values(a, low) < 0;
      case Compare::le: return compare_values(a, low) <= 0;
      case Compare::gt: return compare_values(a, *high) > 0;
      case Compare::ge: return compare_values(a, *high) >= 0;
      default: return inside;
    }
  }
  // Folding concerns text, so two numbers skip it and reach order_holds, whose default case tests
  // for equality.
  if ((op == Compare::fold_case || op == Compare::fold_all) && !(a.is_number() && low.is_number()))
    return equal_folded(as_text(a), as_text(low), op == Compare::fold_all);
  return order_holds(op, compare_values(a, low));
}

// Numbers only: constants, number variables and arithmetic on them, without building
// Values. False (nothing evaluated that has effects) when the subtree is anything else.
bool fast_number(const Tree& t, int i, Num& out, int target_places) {
  const Node& n = t.nodes[i];
  switch (n.op) {
    case Op::constant:
      if (!n.value.is_number()) return false;
      out = n.value.num;
      return true;
    case Op::variable: {
      VariableArea& area = variables();
      const Lookup r = area.find(n.name);
      // An undefined or non-number variable is no error here; evaluate looks it up again and
      // raises or converts as needed.
      if (!r.found || r.type != VarType::number) return false;
      out = area.number_at(r.value);
      return true;
    }
    case Op::negate:
      if (!fast_number(t, n.kids[0], out, target_places)) return false;
      out = negate(out);
      return true;
    case Op::add: case Op::subtract: case Op::multiply: case Op::divide: {
      Num b;
      // out may be overwritten before the second operand fails. That does no harm, as the caller
      // then evaluates the whole subtree afresh.
      if (!fast_number(t, n.kids[0], out, target_places) || !fast_number(t, n.kids[1], b, target_places)) return false;
      switch (n.op) {
        case Op::add: out = add(out, b); break;
        case Op::subtract: out = subtract(out, b); break;
        case Op::multiply: out = multiply(out, b); break;
        // A negative target_places means no target was given, so the division gets a minimum of 0
        // places.
        default: out = divide(out, b, target_places < 0 ? 0 : target_places); break;
      }
      return true;
    }
    default:
      return false;
  }
}

// A value through the fast path when it can take it.
void evaluate_into(const Tree& t, int i, Value& out, int target_places) {
  // The type is set only after success, because fast_number fills just the num member.
  if (t.nodes[i].numeric && fast_number(t, i, out.num, target_places)) {
    out.type = Value::Type::number;
    return;
  }
  evaluate(t, i, out, target_places);
}

}  // namespace

// Writes the value of node i to out. The left operand is computed directly in out and only the
// right one needs a temporary. target_places is handed down so that divisions deep in the tree
// compute enough places; -1 stands for no target.
void evaluate(const Tree& t, int i, Value& out, int target_places) {
  const Node& n = t.nodes[i];
  switch (n.op) {
    case Op::constant:
      if (n.value.is_number()) out.type = Value::Type::number, out.num = n.value.num;
      else out = n.value;
      return;
    case Op::variable:
      read_variable(n.name, out);
      return;
    case Op::element:
      read_variable(element_name(t, n, target_places), out);
      return;
    case Op::negate:
      evaluate(t, n.kids[0], out, target_places);
      if (!out.is_number()) raise_error(kErrOperator, t.text);
      out.num = negate(out.num);
      return;
    case Op::add: case Op::subtract: case Op::multiply: case Op::divide: {
      // The left side runs first, so subroutine calls and errors happen from left to right.
      evaluate(t, n.kids[0], out, target_places);
      Value r;
      evaluate(t, n.kids[1], r, target_places);
      if (out.is_number() && r.is_number()) {
        switch (n.op) {
          case Op::add: out.num = add(out.num, r.num); break;
          case Op::subtract: out.num = subtract(out.num, r.num); break;
          case Op::multiply: out.num = multiply(out.num, r.num); break;
          default: out.num = divide(out.num, r.num, target_places < 0 ? 0 : target_places); break;
        }
        return;
      }
      // Among mixed or text operands only + has a meaning: it concatenates, so the string "ab" + a
      // true logical gives "aby". The other operators raise an error.
      if (n.op != Op::add) raise_error(kErrOperator, t.text);
      std::string s = as_text(out);
      s += as_text(r);
      out = Value::of_text(std::move(s));
      return;
    }
    case Op::join: {
      evaluate(t, n.kids[0], out, target_places);
      Value r;
      evaluate(t, n.kids[1], r, target_places);
      // Unlike +, a join turns even two numbers into text.
      std::string s = as_text(out);
      join_trimmed(s, as_text(r));
      out = Value::of_text(std::move(s));
      return;
    }
    case Op::choose:
      // Only the chosen branch is evaluated, so errors and calls in the other one do not happen.
      evaluate(t, test(t, n.kids[0]) ? n.kids[1] : n.kids[2], out, target_places);
      return;
    case Op::call:
      call_function(t, n, out);
      return;
    default:
      // Condition nodes used as a value are answered by test and become a logical.
      out = Value::of_logical(test(t, i));
      return;
  }
}

bool test(const Tree& t, int i) {
  const Node& n = t.nodes[i];
  switch (n.op) {
    case Op::truth: return n.value.yes;
    case Op::negation: return !test(t, n.kids[0]);
    // The right side is skipped when the left one decides, so its calls and errors may not occur.
    case Op::either: return test(t, n.kids[0]) || test(t, n.kids[1]);
    case Op::both: return test(t, n.kids[0]) && test(t, n.kids[1]);
    case Op::lone: {
      Value v;
      evaluate(t, n.kids[0], v, -1);
      // Only a logical can stand alone as a condition; numbers and strings are not read as true or
      // false.
      if (!v.is_logical()) raise_error(kErrNoSuchVariable, t.text);
      return v.yes;
    }
    case Op::compare: {
      Value a;
      // The operand is evaluated once and reused for each item, so a subroutine call in it runs
      // only once.
      evaluate_into(t, n.kids[0], a, -1);
      Value low, high;
      // Items sit in pairs after the operand. With kids a, b, -1, c, d, the step k = 1 tests b
      // alone and k = 3 tests the range c to d. The first item that holds ends the loop, and later
      // ones are not evaluated.
      for (std::size_t k = 1; k + 1 < n.kids.size(); k += 2) {
        evaluate_into(t, n.kids[k], low, -1);
        const bool ranged = n.kids[k + 1] >= 0;
        if (ranged) evaluate_into(t, n.kids[k + 1], high, -1);
        if (item_holds(n.cmp, a, low, ranged ? &high : nullptr)) return true;
      }
      return false;
    }
    default: {
      Value v;
      evaluate(t, i, v, -1);
      if (!v.is_logical()) raise_error(kErrNoSuchVariable, t.text);
      return v.yes;
    }
  }
}

// c is a comparison result of which only the sign counts. Equality and both folding operators
// share the default case.
bool order_holds(Compare op, int c) {
  switch (op) {
    case Compare::ne: return c != 0;
    case Compare::lt: return c < 0;
    case Compare::le: return c <= 0;
    case Compare::ge: return c >= 0;
    case Compare::gt: return c > 0;
    default: return c == 0;
  }
}

std::string number_text(const Num& num) { return to_text(num); }

Value eval_value(std::string_view text, std::size_t& pos, unsigned stop) {
  // Parsing starts at pos, so the tree's length is relative to it and is added at the end.
  const Tree& t = cached_expression(text.substr(pos), stop);
  DepthGuard guard;
  Value v;
  evaluate(t, t.root, v, -1);
  pos += t.length;
  return v;
}

Num eval_number(std::string_view text, std::size_t& pos, int target_places, unsigned stop) {
  const Tree& t = cached_expression(text.substr(pos), stop);
  DepthGuard guard;
  Value v;
  // target_places serves twice: divisions compute at least that many places, and the result is
  // rescaled to it below. With -1 the value keeps the places it came out with.
  evaluate_into(t, t.root, v, target_places);
  // Raised before pos moves, so the detail is the text from the expression onward.
  if (!v.is_number()) raise_error(kErrOperator, std::string(text.substr(pos)));
  pos += t.length;
  return target_places >= 0 ? rescale(v.num, target_places) : v.num;
}

std::string eval_string(std::string_view text, std::size_t& pos, unsigned stop) {
  // The extra bit makes this a different cache key, so the same text parsed for a number is kept
  // apart.
  const Tree& t = cached_expression(text.substr(pos), stop | kStringContext);
  DepthGuard guard;
  Value v;
  evaluate(t, t.root, v, -1);
  pos += t.length;
  return v.is_string() ? std::move(v.text) : as_text(v);
}

bool eval_condition(std::string_view text, std::size_t& pos, bool inside_parens) {
  const Tree& t = cached_condition(text.substr(pos), inside_parens);
  DepthGuard guard;
  const bool r = test(t, t.root);
  pos += t.length;
  return r;
}

bool condition_holds(std::string_view condition_text) {
  std::size_t pos = 0;
  return eval_condition(condition_text, pos, false);
}

// Reads a name with optional places, written as x:2 or x[2]. Without them target.places keeps its
// default.
AssignTarget read_target(std::string_view text, std::size_t& pos) {
  AssignTarget target;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  target.name = read_name(text, pos, [](std::string_view t, std::size_t& p) {
    return static_cast<std::int64_t>(rescale(eval_number(t, p), 0).v);
  });
  const auto digits = [&](std::size_t& p) {
    int v = 0;
    bool any = false;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') v = v * 10 + (text[p++] - '0'), any = true;
    // Returns -1 when no digit was read, and limits larger numbers to kMaxPlaces.
    return any ? std::min(v, kMaxPlaces) : -1;
  };
  if (pos < text.size() && text[pos] == ':') {
    std::size_t p = pos + 1;
    const int places = digits(p);
    // pos passes the colon only if digits follow; otherwise the colon is left for the caller.
    if (places >= 0) target.places = places, pos = p;
  } else if (pos < text.size() && text[pos] == '[') {
    std::size_t p = pos + 1;
    const int places = digits(p);
    // The bracket form counts only when complete, and pos then also passes the closing bracket.
    if (places >= 0 && p < text.size() && text[p] == ']') target.places = places, pos = p + 1;
  }
  return target;
}

namespace {

// Reads `target =` groups; the expression starts where no further target follows.
std::vector<AssignTarget> read_targets(std::string_view text, std::size_t& pos) {
  std::vector<AssignTarget> targets;
  for (;;) {
    std::size_t p = pos;
    while (p < text.size() && text[p] == ' ') ++p;
    // For a = b = 5 the loop takes a and b, then stops here because 5 cannot start a name, leaving
    // pos just after the second equals sign.
    if (p >= text.size() || !(name_start(static_cast<unsigned char>(text[p])) || text[p] == '<')) break;
    std::size_t q = p;
    AssignTarget t;
    try {
      t = read_target(text, q);
    } catch (const RunError&) {
      // With one target already read, a failure only means that the expression has begun, and it
      // is read again as such. For the first target there is no other reading, so the error goes
      // on.
      if (targets.empty()) throw;
      break;
    }
    while (q < text.size() && text[q] == ' ') ++q;
    // A double equals sign is a comparison: in a = b == c only a is a target. As pos moves only
    // after an accepted target, b is still part of the expression.
    if (q >= text.size() || text[q] != '=' || (q + 1 < text.size() && text[q + 1] == '=')) break;
    targets.push_back(std::move(t));
    pos = q + 1;
  }
  if (targets.empty()) raise_error(kErrName, std::string(text.substr(pos)));
  return targets;
}

}  // namespace

void assign_number(std::string_view text, std::size_t& pos) {
  const std::vector<AssignTarget> targets = read_targets(text, pos);
  int places = -1;
  // The value is computed once with the most places any target asks for. In a:2 = b:4 = 1/3 it is
  // 0.3333, which b stores, while a gets it rescaled to 0.33.
  for (const auto& t : targets) places = std::max(places, t.places);
  const Num value = eval_number(text, pos, places);
  VariableArea& area = variables();
  // Storing starts after the evaluation has finished, so an error in the expression leaves the
  // targets unassigned.
  for (const auto& t : targets) area.store_number(t.name, t.places >= 0 ? rescale(value, t.places) : value);
}

void assign_string(std::string_view text, std::size_t& pos) {
  const std::vector<AssignTarget> targets = read_targets(text, pos);
  // A number or logical result arrives here already converted to text.
  const std::string value = eval_string(text, pos);
  VariableArea& area = variables();
  for (const auto& t : targets) area.store_string(t.name, value);
}

EvalHooks& eval_hooks() {
  // One shared set, created on first use and returned by reference, so hooks installed through it
  // are seen by later evaluations.
  static EvalHooks hooks;
  return hooks;
}

}  // namespace telun::lang
