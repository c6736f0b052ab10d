// expr_value.cpp — evaluation of parsed expressions and conditions, the argument reader of
// function calls, and the assignment statements' targets.
#include "lang/value/expr_value.h"

#include <cstring>

#include "lang/value/decimal.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/expr_string.h"
#include "lang/value/expr_tree.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Runs parsed expression trees and the assignments and conditions built from them. Each entry
// point takes a tree from the text cache or a Prepared, runs it and moves pos on by the tree's
// length. Numbers and conditions try the cheapest form first: a quick shape, then a node's 64-bit
// code, then the exact walk in which evaluate and test call each other. A form that cannot serve
// returns false, and the next one starts over from the beginning. Calls read their arguments from
// the tree's own text while the function runs, and assignments compute the value in full before
// storing it in their targets.
constexpr unsigned kStringContext = 0x100;

// Lowers the count in the destructor, so an error thrown out of an evaluation still leaves it
// balanced. The count matters because a running evaluation holds plain references into cached
// trees while nested calls may parse further texts.
struct DepthGuard {
  DepthGuard() { ++evaluation_depth(); }
  ~DepthGuard() { --evaluation_depth(); }
};

// The message of error 100 says what is wrong; the detail is the name alone.
[[noreturn]] void undefined(const std::string& name) { raise_error(kErrNoSuchVariable, name); }

// Reads the variable name; through slot when one is given.
void read_variable(const std::string& name, VarSlot* slot, Value& out) {
  VariableArea& area = variables();
  // A slot belongs to one fixed name, so variable nodes pass theirs and computed element names
  // pass none.
  const Lookup r = slot ? area.find(name, *slot) : area.find(name);
  if (!r.found) {
    // State variables are tried only after the lookup in the area fails, so a stored variable of
    // the same name wins.
    if (!name.empty() && name[0] == '$') {
      if (auto v = read_state_variable(name)) { out = std::move(*v); return; }
    }
    undefined(name);
  }
  switch (r.type) {
    case VarType::number:
      // Here and below only the type and its matching member are set. Callers reuse one Value for
      // several reads, so the other members may hold leftovers and must not be read without
      // checking the type.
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
      // The number of a binding lies directly behind its header of kBindingSize bytes, not at
      // r.value itself.
      out.num = area.number_at(r.value + static_cast<std::uint32_t>(kBindingSize));
      return;
    case VarType::binding_data: {
      // The text length is a 4-byte field at offset 8 of the binding's header. It is copied out
      // with memcpy because the area's bytes need not be aligned for a direct 32-bit read.
      std::uint32_t d;
      std::memcpy(&d, area.data() + r.value + 8, 4);
      out.type = Value::Type::string;
      out.text.assign(reinterpret_cast<const char*>(area.data() + r.value + kBindingSize), d);
      return;
    }
    default:
      raise_error(kErrOperator, name);
  }
}

// Builds the stored name of an element by appending each index as a whole number padded to at
// least three characters. Name A with indices 7 and 12 gives A007012, and index 1234 gives A1234.
// An index that is not a number raises an error under the base name.
std::string element_name(const Tree& t, const Node& n, int target_places) {
  std::string name = n.name;
  for (const int k : n.kids) {
    Value v;
    evaluate(t, k, v, -1);
    if (!v.is_number()) raise_error(kErrOperator, n.name);
    // The longest 64-bit number takes 20 characters with its sign, so 24 leave room for the
    // terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(rescale(v.num, 0).v));
    name += digits;
  }
  return name;
}

Num run_number(const Tree& t, int target_places);
std::string run_string(const Tree& t);
Value run_value(const Tree& t);

// A call's arguments, read from its text; each argument's parse is kept with the call's node
// (by its place and mode), so a call run again evaluates its arguments without parsing.
class TextArguments final : public ArgumentReader {
 public:
  TextArguments(const Node& call, std::string_view text, std::size_t begin, std::size_t end)
      : call_(call), t_(text), p_(begin), end_(end) {}
  // Looks past blanks with a copy of the position, so asking does not consume anything and blanks
  // alone do not count as an argument.
  bool more() const override {
    std::size_t p = p_;
    while (p < end_ && t_[p] == ' ') ++p;
    return p < end_;
  }
  Num number() override {
    const Tree& t = argument(stop_at_paren);
    // The argument runs before p_ moves, since p_ is also the key under which its parse is kept.
    // If the run raises an error, the reader still stands at this argument.
    const Num n = run_number(t, -1);
    p_ += t.length;
    separator();
    return n;
  }
  std::string text() override {
    // The string flag makes this a different mode from number() and any(), so the same argument
    // read both ways is parsed and kept once for each.
    const Tree& t = argument(stop_at_paren | kStringContext);
    std::string s = run_string(t);
    p_ += t.length;
    separator();
    return s;
  }
  Value any() override {
    const Tree& t = argument(stop_at_paren);
    Value v = run_value(t);
    p_ += t.length;
    separator();
    return v;
  }
  // Returns the argument's text unevaluated, blanks included, up to a comma outside parentheses
  // and quotes. From f(1,2),b it takes f(1,2), because the inner comma is met at depth 1.
  std::string_view raw() override {
    const std::size_t start = p_;
    int depth = 0;
    for (; p_ < end_; ++p_) {
      const char c = t_[p_];
      // A wide group is stepped over whole, since its bytes may look like a quote, a comma or a
      // parenthesis.
      if (os::wide_group_at(t_.substr(0, end_), p_)) {
        p_ += os::kWideGroupSize - 1;
      } else if (c == '"' || c == '@' || static_cast<unsigned char>(c) == 0xAC) {
        const std::size_t e = os::find_outside_wide(t_, c, p_ + 1);
        // A quote without its partner before end_ takes the rest of the arguments.
        p_ = e == std::string_view::npos || e > end_ ? end_ : e;
        // Leaving here keeps p_ at end_; the loop's own increment would otherwise carry it one
        // past, and the substr below would take a character too many.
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
    // The text is cut at end_ so that the name cannot run on past the call. Element indices inside
    // it are evaluated on the spot and reduced to whole numbers.
    std::string n = read_name(t_.substr(0, end_), p_, [](std::string_view text, std::size_t& pos) {
      return static_cast<std::int64_t>(rescale(eval_number(text, pos), 0).v);
    });
    separator();
    return n;
  }

 private:
  // Steps over at most one comma, so of two commas in a row the second is left and the next raw()
  // returns an empty argument.
  void separator() {
    while (p_ < end_ && t_[p_] == ' ') ++p_;
    if (p_ < end_ && t_[p_] == ',') ++p_;
  }
  const Tree& argument(unsigned stop) {
    // The position alone is not enough as a key: the parse also depends on the mode, and one call
    // may read an argument in either.
    for (const ArgumentTree& a : call_.arguments)
      if (a.pos == p_ && a.stop == stop) return *a.tree;
    std::shared_ptr<const Tree> tree = cached_expression(t_.substr(p_, end_ - p_), stop);
    // Refers to the tree itself, not to the pointer holding it, so it stays valid when the pointer
    // is moved below or the node's list grows. A tree in kept_ lives only until the next one
    // replaces it, so callers must finish with it, length included, before reading another
    // argument.
    const Tree& t = *tree;
    // An argument read in more modes than a call has use for is parsed each time.
    if (call_.arguments.size() < kKeptArguments) call_.arguments.push_back({p_, stop, std::move(tree)});
    else kept_ = std::move(tree);
    return t;
  }
  static constexpr std::size_t kKeptArguments = 16;
  const Node& call_;
  std::shared_ptr<const Tree> kept_;
  std::string_view t_;
  std::size_t p_, end_;
};

thread_local int t_call_nesting = 0;

void call_function(const Tree& t, const Node& n, Value& out) {
  // A call evaluates its arguments, which may call again: the nesting is bounded.
  struct Deeper {
    Deeper() {
      // Throwing before the increment keeps the count right, because the destructor does not run
      // for an object whose constructor threw.
      if (t_call_nesting >= kMaxExpressionNesting) raise_error(kErrTooComplex, "");
      ++t_call_nesting;
    }
    ~Deeper() { --t_call_nesting; }
  } deeper;
  EvalHooks& hooks = eval_hooks();
  if (hooks.builtin) {
    TextArguments args(n, t.text, n.args_begin, n.args_end);
    // An empty result means the hook does not provide this name, and the call goes on to the
    // subroutine hook.
    if (auto v = hooks.builtin(n.name, args)) {
      out = std::move(*v);
      return;
    }
  }
  if (!hooks.call_subroutine) raise_error(kErrNotFunction, n.name);
  // A fresh reader starts at the first argument again, whatever the built-in hook may have read
  // from its own.
  TextArguments args(n, t.text, n.args_begin, n.args_end);
  out = hooks.call_subroutine(n.name, args);
}

std::string as_text(const Value& v) {
  if (v.is_string()) return v.text;
  if (v.is_logical()) return v.yes ? "y" : "n";
  return number_text(v.num);
}

// Values of different types are compared as text, as are two logical values. Logical ones become y
// and n, so false orders before true.
int compare_values(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) return compare(a.num, b.num);
  if (a.is_string() && b.is_string()) return compare_strings(a.text, b.text);
  return compare_strings(as_text(a), as_text(b));
}

// A range item low/high, given the operand's order against low and against high.
bool range_holds(Compare op, int below, int above) {
  // below is the operand's order against the low end, above its order against the high end. For 5
  // in the range 3 to 8 they are 1 and -1, so it is inside: equality holds, while ne, lt and gt do
  // not. For 3, below is 0, so le holds as well. The folding operators also land in the default
  // and test plain membership.
  const bool inside = below >= 0 && above <= 0;
  switch (op) {
    case Compare::ne: return !inside;
    case Compare::lt: return below < 0;
    case Compare::le: return below <= 0;
    case Compare::gt: return above > 0;
    case Compare::ge: return above >= 0;
    default: return inside;
  }
}

bool item_holds(Compare op, const Value& a, const Value& low, const Value* high) {
  if (high) return range_holds(op, compare_values(a, low), compare_values(a, *high));
  // Folding concerns text only; two numbers skip it and are compared by value below.
  if ((op == Compare::fold_case || op == Compare::fold_all) && !(a.is_number() && low.is_number())) {
    if (a.is_string() && low.is_string()) return equal_folded(a.text, low.text, op == Compare::fold_all);
    return equal_folded(as_text(a), as_text(low), op == Compare::fold_all);
  }
  return order_holds(op, compare_values(a, low));
}

// The 64-bit run of a node that heads a numeric subtree.
inline __attribute__((always_inline)) bool run_node(const Tree& t, const Node& n, int min_places, std::int64_t& value,
                                                    int& places) {
  if (n.fast_begin < 0) return false;
  const FastOp* code = t.code.data() + n.fast_begin;
  // The value comes back with its own places here, and min_places is not applied. Callers that
  // need a certain number of places must compare or rescale afterwards, as run_number does.
  if (n.fast_end - n.fast_begin == 1 && !number_format().floating) {
    // A lone constant or variable.
    if (code->source == FastOp::constant) {
      value = code->value, places = code->places;
      return true;
    }
    const Node& v = t.nodes[code->node];
    VariableArea& area = variables();
    // The slot's remembered position is tried first and the fuller read only when that fails. If
    // both fail, the caller has to use the exact path.
    return area.slot_scaled(v.slot, value, places) || read_fast_number(area, v, value, places);
  }
  return run_fast(t, code, t.code.data() + n.fast_end, min_places, value, places);
}

// A lone constant or variable of a quick shape in 64 bits.
inline __attribute__((always_inline)) bool quick_operand(const Tree& t, VariableArea& area, const FastOp& op,
                                                         std::int64_t& v, int& p) {
  if (op.source == FastOp::constant) {
    v = op.value, p = op.places;
    return true;
  }
  const Node& n = t.nodes[op.node];
  return area.slot_scaled(n.slot, v, p) || read_fast_number(area, n, v, p);
}

// A compare shape's result; false: take the general path.
inline __attribute__((always_inline)) bool quick_test(const Tree& t, bool& holds) {
  if (number_format().floating) return false;
  VariableArea& area = variables();
  std::int64_t a, b;
  int pa, pb;
  // The scaled integers can be compared directly only when their places agree: 1.5 is held as 15
  // with one place and 2 as 2 with none, so comparing 15 with 2 would give the wrong order.
  if (!quick_operand(t, area, t.quick.left, a, pa) || !quick_operand(t, area, t.quick.right, b, pb) || pa != pb)
    return false;
  holds = quick_holds(order_mask(t.quick.cmp), a, b);
  return true;
}

// A lone, add or subtract shape's value × 10^-places; false: take the general path.
inline __attribute__((always_inline)) bool quick_number(const Tree& t, std::int64_t& value, int& places) {
  if (number_format().floating) return false;
  VariableArea& area = variables();
  // For a lone shape b and pb keep these zeros, since there is no right operand to load.
  std::int64_t a, b = 0;
  int pa, pb = 0;
  if (!quick_operand(t, area, t.quick.left, a, pa)) return false;
  if (t.quick.kind != quick_lone && (!quick_operand(t, area, t.quick.right, b, pb) || pa != pb)) return false;
  if (!quick_sum(t.quick.kind, a, b, value)) return false;
  places = pa;
  return true;
}

// A comparison whose operand and items all run in 64 bits; false: take the exact path.
bool fast_compare(const Tree& t, const Node& n, bool& holds) {
  std::int64_t a, low, high = 0;
  int pa, plow, phigh = 0;
  if (!run_node(t, t.nodes[n.kids[0]], 0, a, pa)) return false;
  const auto order = [](std::int64_t x, int px, std::int64_t y, int py) {
    // Different places go through the exact comparison, because scaling one side up to match the
    // other could overflow 64 bits.
    if (px != py) return compare(Num::scaled_value(x, px), Num::scaled_value(y, py));
    return x < y ? -1 : x > y ? 1 : 0;
  };
  // Items come in pairs after the operand, with -1 as the high end of a single value. Kids x, 1,
  // -1, 5, 9 ask whether x matches 1 or the range 5 to 9. The first item that holds decides, and
  // the rest are not run.
  for (std::size_t k = 1; k + 1 < n.kids.size(); k += 2) {
    if (!run_node(t, t.nodes[n.kids[k]], 0, low, plow)) return false;
    const int ranged = n.kids[k + 1];
    if (ranged >= 0 && !run_node(t, t.nodes[ranged], 0, high, phigh)) return false;
    const int below = order(a, pa, low, plow);
    if (ranged >= 0 ? range_holds(n.cmp, below, order(a, pa, high, phigh)) : order_holds(n.cmp, below)) {
      holds = true;
      return true;
    }
  }
  holds = false;
  return true;
}

}  // namespace

namespace {

// Relies on add, subtract, multiply, divide and join standing next to each other in Op; an
// operator inserted between them would be treated as part of a chain.
bool is_chain(Op op) { return op >= Op::add && op <= Op::join; }

// out = out (op of n) r.
void apply_binary(const Tree& t, const Node& n, Value& out, const Value& r, int target_places) {
  if (n.op == Op::join) {
    // Both sides are turned into text first, whatever their types. Only the left side loses its
    // trailing blanks: "ab  " joined with "c" gives "abc".
    if (!out.is_string()) out = Value::of_text(as_text(out));
    if (r.is_string()) join_trimmed(out.text, r.text);
    else join_trimmed(out.text, as_text(r));
    return;
  }
  if (out.is_number() && r.is_number()) {
    switch (n.op) {
      case Op::add: out.num = add(out.num, r.num); break;
      case Op::subtract: out.num = subtract(out.num, r.num); break;
      case Op::multiply: out.num = multiply(out.num, r.num); break;
      // A negative target_places means the caller asks for no particular places, and the division
      // is then given 0.
      default: out.num = divide(out.num, r.num, target_places < 0 ? 0 : target_places); break;
    }
    return;
  }
  // Only add accepts operands that are not both numbers. It then appends text without trimming, so
  // "ab " + "c" gives "ab c" where the join would give "abc".
  if (n.op != Op::add) raise_error(kErrOperator, t.text);
  if (!out.is_string()) out = Value::of_text(as_text(out));
  if (r.is_string()) out.text += r.text;
  else out.text += as_text(r);
}

// Nodes down the left operands of a chain of binary operators (or of and/or), from node i;
// a later node that has a 64-bit form of its own ends it (it is tried as one operand).
// Short chains stay in place; long ones take the heap.
class Spine {
 public:
  template <class Joins>
  Spine(const Tree& t, int i, Joins joins) {
    // The first node is taken even if it has 64-bit code, because evaluate has already tried that
    // code and failed before coming here. Following nodes are outermost first: for a - b + c the
    // spine holds the add, then the subtract.
    for (int k = i; joins(t.nodes[k].op) && (k == i || t.nodes[k].fast_begin < 0); k = t.nodes[k].kids[0]) {
      if (size_ < kInPlace) in_place_[size_] = k;
      else more_.push_back(k);
      ++size_;
    }
  }
  std::size_t size() const { return size_; }
  int operator[](std::size_t s) const { return s < kInPlace ? in_place_[s] : more_[s - kInPlace]; }
  // Needs at least one node, which holds as long as the starting node's own operator satisfies
  // joins.
  int back() const { return (*this)[size_ - 1]; }

 private:
  static constexpr std::size_t kInPlace = 16;
  int in_place_[kInPlace];
  std::vector<int> more_;
  std::size_t size_ = 0;
};

// A chain (a + b - c ...) evaluated from its first operand on, without recursion, however
// long it is.
void evaluate_chain(const Tree& t, int i, Value& out, int target_places) {
  const Node& n = t.nodes[i];
  // With no chain on the left there are just two operands, and no spine is needed.
  if (!is_chain(t.nodes[n.kids[0]].op)) {
    evaluate(t, n.kids[0], out, target_places);
    Value r;
    evaluate(t, n.kids[1], r, target_places);
    apply_binary(t, n, out, r, target_places);
    return;
  }
  const Spine spine(t, i, is_chain);
  // The last spine node is the innermost one, and its left kid is the first operand in reading
  // order.
  evaluate(t, t.nodes[spine.back()].kids[0], out, target_places);
  Value r;
  // Goes from the innermost node out, so for a - b + c the subtraction is applied to a before c is
  // added. Reversing the order would change the result of subtractions and divisions.
  for (std::size_t s = spine.size(); s-- > 0;) {
    const Node& link = t.nodes[spine[s]];
    evaluate(t, link.kids[1], r, target_places);
    apply_binary(t, link, out, r, target_places);
  }
}

bool is_logical_join(Op op) { return op == Op::either || op == Op::both; }

// An and/or chain, left to right, each term evaluated only when it can change the result.
bool test_chain(const Tree& t, int i) {
  const Spine spine(t, i, is_logical_join);
  bool holds = test(t, t.nodes[spine.back()].kids[0]);
  for (std::size_t s = spine.size(); s-- > 0;) {
    const Node& link = t.nodes[spine[s]];
    // An either link matters only while the result is false, a both link only while it is true.
    // For (a or b) and c with a true, b is skipped and c is still evaluated. The loop cannot stop
    // at the first skipped term, since a later link may be of the other kind.
    if (holds != (link.op == Op::either)) holds = test(t, link.kids[1]);
  }
  return holds;
}

}  // namespace

// Puts the value of node i in out, trying the node's 64-bit code before anything else.
// target_places reaches divisions below and is -1 when no places are asked for; the result itself
// is not rescaled to it here.
void evaluate(const Tree& t, int i, Value& out, int target_places) {
  const Node& n = t.nodes[i];
  std::int64_t fast;
  int places;
  if (run_node(t, n, target_places < 0 ? 0 : target_places, fast, places)) {
    out.type = Value::Type::number;
    out.num = Num::scaled_value(fast, places);
    return;
  }
  switch (n.op) {
    case Op::constant:
      // Copying just the number spares the copy of the constant's unused text.
      if (n.value.is_number()) out.type = Value::Type::number, out.num = n.value.num;
      else out = n.value;
      return;
    case Op::variable:
      read_variable(n.name, &n.slot, out);
      return;
    case Op::element:
      // The name depends on the current indices, so it is rebuilt on each evaluation and looked up
      // without a slot.
      read_variable(element_name(t, n, target_places), nullptr, out);
      return;
    case Op::negate:
      evaluate(t, n.kids[0], out, target_places);
      if (!out.is_number()) raise_error(kErrOperator, t.text);
      out.num = negate(out.num);
      return;
    case Op::add: case Op::subtract: case Op::multiply: case Op::divide: case Op::join:
      evaluate_chain(t, i, out, target_places);
      return;
    case Op::choose:
      // Only the chosen branch is evaluated, so an error in the other one does not arise.
      evaluate(t, test(t, n.kids[0]) ? n.kids[1] : n.kids[2], out, target_places);
      return;
    case Op::call:
      call_function(t, n, out);
      return;
    default:
      // Condition nodes used as a value, such as a comparison, yield a logical one.
      out = Value::of_logical(test(t, i));
      return;
  }
}

bool test(const Tree& t, int i) {
  const Node& n = t.nodes[i];
  switch (n.op) {
    case Op::truth: return n.value.yes;
    case Op::negation: return !test(t, n.kids[0]);
    case Op::either: case Op::both:
      // A single and/or of two terms uses the language's own short circuit and needs no spine.
      if (!is_logical_join(t.nodes[n.kids[0]].op))
        return n.op == Op::either ? test(t, n.kids[0]) || test(t, n.kids[1]) : test(t, n.kids[0]) && test(t, n.kids[1]);
      return test_chain(t, i);
    case Op::lone: {
      Value v;
      evaluate(t, n.kids[0], v, -1);
      if (!v.is_logical()) raise_error(kErrNoSuchVariable, t.text);
      return v.yes;
    }
    case Op::compare: {
      bool holds;
      // When this returns false, holds has no meaning and the comparison is done again from its
      // operand on.
      if (fast_compare(t, n, holds)) return holds;
      Value a;
      evaluate(t, n.kids[0], a, -1);
      Value low, high;
      // Items are evaluated one by one, so those after the first match are not touched and cannot
      // raise an error.
      for (std::size_t k = 1; k + 1 < n.kids.size(); k += 2) {
        evaluate(t, n.kids[k], low, -1);
        const bool ranged = n.kids[k + 1] >= 0;
        if (ranged) evaluate(t, n.kids[k + 1], high, -1);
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

std::string number_text(const Num& num) { return to_text(num); }

namespace {

Value run_value(const Tree& t) {
  DepthGuard guard;
  Value v;
  evaluate(t, t.root, v, -1);
  return v;
}

Num run_number(const Tree& t, int target_places) {
  std::int64_t fast;
  int places;
  // Counts on the numeric kinds lone, add and subtract being numbered from quick_lone up, with
  // none and compare below. The quick result is used only if its places already fit the target;
  // otherwise the slower forms below compute it with the target in view. A quick shape contains no
  // calls, so it runs before the guard is set up.
  if (t.quick.kind >= quick_lone && quick_number(t, fast, places) && (target_places < 0 || target_places == places))
    return Num::scaled_value(fast, places);
  DepthGuard guard;
  if (run_node(t, t.nodes[t.root], target_places < 0 ? 0 : target_places, fast, places)) {
    if (target_places < 0 || target_places == places) return Num::scaled_value(fast, places);
    return rescale(Num::scaled_value(fast, places), target_places);
  }
  Value v;
  evaluate(t, t.root, v, target_places);
  if (!v.is_number()) raise_error(kErrOperator, t.text);
  // Only a result whose places differ is rescaled: with a target of 2, 1.5 becomes 1.50, while a
  // negative target leaves the value as it came.
  return target_places >= 0 && v.num.places != target_places ? rescale(v.num, target_places) : v.num;
}

std::string run_string(const Tree& t) {
  Value v = run_value(t);
  return v.is_string() ? std::move(v.text) : as_text(v);
}

__attribute__((noinline)) bool walk_condition(const Tree& t) {
  DepthGuard guard;
  return test(t, t.root);
}

inline __attribute__((always_inline)) bool run_condition(const Tree& t) {
  bool holds;
  if (t.quick.kind == quick_compare && quick_test(t, holds)) return holds;
  return walk_condition(t);
}

// The numeric code of an assignment's whole expression into its targets.
__attribute__((noinline)) bool run_fast_assignment_code(const Assignment& a) {
  // Returns false before any target has been stored, so the caller can run the assignment again by
  // the general path without storing twice.
  const Tree& t = *a.expr;
  std::int64_t fast;
  int places;
  {
    // The inner block ends the guard before the stores begin; only the run of the expression needs
    // it.
    DepthGuard guard;
    if (!run_node(t, t.nodes[t.root], a.places < 0 ? 0 : a.places, fast, places) ||
        (a.places >= 0 && a.places != places))
      return false;
  }
  VariableArea& area = variables();
  for (const auto& target : a.targets) {
    // a.places is the largest declared count, so a target declared with fewer gets its own
    // rescaled copy. With targets of 3 and 1 places the value has 3; the first takes it as it is
    // and the second is brought to 1. A target without declared places takes the value unchanged.
    if (target.places < 0 || target.places == places) area.store_scaled(target.name, fast, places, target.slot);
    else area.store_number(target.name, rescale(Num::scaled_value(fast, places), target.places), target.slot);
  }
  return true;
}

// The targets and expression of an uncached assignment, read and run from the text.
void assign_from_text(std::string_view text, std::size_t& pos, bool string_value) {
  // Element indices in the targets are evaluated here, before the expression, and pos then stands
  // at the start of the expression.
  const std::vector<AssignTarget> targets = read_targets(text, pos);
  VariableArea& area = variables();
  if (string_value) {
    const std::string value = eval_string(text, pos);
    // Declared places have no effect on string values.
    for (const auto& t : targets) area.store_string(t.name, value);
    return;
  }
  int places = -1;
  // The expression is evaluated at the widest declared places, so that each target is narrowed
  // from one common value; -1 remains when no target declares any.
  for (const auto& t : targets) places = std::max(places, t.places);
  const Num value = eval_number(text, pos, places);
  for (const auto& t : targets) area.store_number(t.name, t.places >= 0 ? rescale(value, t.places) : value);
}

// Runs an assignment; returns the characters it consumed.
__attribute__((noinline)) std::size_t run_general_assignment(const Assignment& a, bool string_value);

std::size_t run_assignment(const Assignment& a, bool string_value) {
  // Dynamic assignments must be ruled out before a.expr is touched, since they keep no parsed
  // expression. String assignments have no numeric short path.
  if (!string_value && !a.dynamic) {
    std::int64_t fast;
    int places;
    // A single target without declared places and a quick shape: stored in place.
    if (a.quick_target && quick_number(*a.expr, fast, places)) {
      const Assignment::Target& target = a.targets.front();
      variables().store_scaled(target.name, fast, places, target.slot);
      return a.expr_offset + a.expr->length;
    }
    if (run_fast_assignment_code(a)) return a.expr_offset + a.expr->length;
  }
  return run_general_assignment(a, string_value);
}

std::size_t run_general_assignment(const Assignment& a, bool string_value) {
  // Element names depend on index values that may have changed since the last run, so the stored
  // text is read again from its start. The position reached is therefore also the number of
  // characters consumed.
  if (a.dynamic) {
    std::size_t pos = 0;
    assign_from_text(a.text, pos, string_value);
    return pos;
  }
  VariableArea& area = variables();
  if (string_value) {
    // The value is complete before the first store, so an expression that mentions one of its own
    // targets sees the old value.
    const std::string value = run_string(*a.expr);
    for (const auto& t : a.targets) area.store_string(t.name, value, t.slot);
  } else {
    const Num value = run_number(*a.expr, a.places);
    for (const auto& t : a.targets)
      area.store_number(t.name, t.places >= 0 && t.places != value.places ? rescale(value, t.places) : value, t.slot);
  }
  return a.expr_offset + a.expr->length;
}

}  // namespace

// The text is parsed from pos to its end under the given stop mode, and pos moves only after the
// run succeeds; an error leaves it where it was. The overloads below for numbers, strings and
// conditions keep the same rule.
Value eval_value(std::string_view text, std::size_t& pos, unsigned stop) {
  const Tree& t = *cached_expression(text.substr(pos), stop);
  Value v = run_value(t);
  pos += t.length;
  return v;
}

Num eval_number(std::string_view text, std::size_t& pos, int target_places, unsigned stop) {
  const Tree& t = *cached_expression(text.substr(pos), stop);
  const Num n = run_number(t, target_places);
  pos += t.length;
  return n;
}

std::string eval_string(std::string_view text, std::size_t& pos, unsigned stop) {
  // The string flag is part of the cache key, so a text used both as a number and as a string has
  // two separate parses.
  const Tree& t = *cached_expression(text.substr(pos), stop | kStringContext);
  std::string s = run_string(t);
  pos += t.length;
  return s;
}

bool eval_condition(std::string_view text, std::size_t& pos, bool inside_parens) {
  const Tree& t = *cached_condition(text.substr(pos), inside_parens);
  const bool r = run_condition(t);
  pos += t.length;
  return r;
}

// --- prepared texts ---

Prepared prepare_number(std::string_view text, std::size_t pos, int target_places, unsigned stop) {
  // The target places are kept beside the tree and not in the cache key, so one parse serves
  // assignments and uses with different places.
  return Prepared(Prepared::Kind::number, cached_expression(text.substr(pos), stop), nullptr, target_places);
}
Prepared prepare_string(std::string_view text, std::size_t pos, unsigned stop) {
  return Prepared(Prepared::Kind::string, cached_expression(text.substr(pos), stop | kStringContext), nullptr);
}
Prepared prepare_value(std::string_view text, std::size_t pos, unsigned stop) {
  return Prepared(Prepared::Kind::value, cached_expression(text.substr(pos), stop), nullptr);
}
Prepared prepare_condition(std::string_view text, std::size_t pos, bool inside_parens) {
  return Prepared(Prepared::Kind::condition, cached_condition(text.substr(pos), inside_parens), nullptr);
}
Prepared prepare_assign_number(std::string_view text, std::size_t pos) {
  // Assignment kinds carry an assignment and no tree, the other kinds a tree and no assignment.
  // Code that takes a Prepared has to go by its kind before using either.
  return Prepared(Prepared::Kind::assign_number, nullptr, cached_assignment(text.substr(pos), false));
}
Prepared prepare_assign_string(std::string_view text, std::size_t pos) {
  return Prepared(Prepared::Kind::assign_string, nullptr, cached_assignment(text.substr(pos), true));
}

Num eval_number(const Prepared& p, std::size_t& pos) {
  // The kind is not checked here, so p must be one that carries a tree. pos is not used to find
  // the text: it has to stand where p was prepared, and is only advanced by the length consumed.
  const Num n = run_number(*p.tree_, p.target_places_);
  pos += p.tree_->length;
  return n;
}
std::string eval_string(const Prepared& p, std::size_t& pos) {
  std::string s = run_string(*p.tree_);
  pos += p.tree_->length;
  return s;
}
Value eval_value(const Prepared& p, std::size_t& pos) {
  Value v = run_value(*p.tree_);
  pos += p.tree_->length;
  return v;
}
bool eval_condition(const Prepared& p, std::size_t& pos) {
  const bool r = run_condition(*p.tree_);
  pos += p.tree_->length;
  return r;
}
void assign(const Prepared& p, std::size_t& pos) {
  // Needs one of the two assignment kinds; which of them it is decides between a string and a
  // number store.
  pos += run_assignment(*p.assignment_, p.kind_ == Prepared::Kind::assign_string);
}

namespace {

void take_operand(const Tree& t, const FastOp& op, QuickForm& f, int i) {
  if (op.source == FastOp::constant) {
    f.value[i] = op.value;
    f.places[i] = op.places;
  } else {
    // Points into the tree's own node, so the form may be used only while that tree is alive. A
    // constant, in contrast, is copied.
    f.slot[i] = &t.nodes[op.node].slot;
  }
}

}  // namespace

namespace {

// A condition decided by 64-bit comparisons alone, left to right with the same short cuts
// as test(); false as soon as a part has no such form.
bool fast_test(const Tree& t, int i, bool& holds) {
  const Node& n = t.nodes[i];
  switch (n.op) {
    case Op::truth: holds = n.value.yes; return true;
    case Op::negation:
      // A false return means undecided, not that the condition fails; holds must then be ignored.
      if (!fast_test(t, n.kids[0], holds)) return false;
      holds = !holds;
      return true;
    case Op::either: case Op::both:
      if (!fast_test(t, n.kids[0], holds)) return false;
      // True settles an either and false settles a both, so the right side is left alone even if
      // it has no 64-bit form.
      if (holds == (n.op == Op::either)) return true;
      return fast_test(t, n.kids[1], holds);
    case Op::compare: return fast_compare(t, n, holds);
    default: return false;
  }
}

}  // namespace

bool run_fast_condition(const Prepared& p, bool& holds) {
  // The kind is tested first because assignment kinds have no tree to look at.
  return p.kind_ == Prepared::Kind::condition && fast_test(*p.tree_, p.tree_->root, holds);
}

bool assign_fast(const Prepared& p) {
  // The order of the tests matters: the assignment exists only for assignment kinds, and its
  // expression only when it is not dynamic.
  return p.kind_ == Prepared::Kind::assign_number && !p.assignment_->dynamic && run_fast_assignment_code(*p.assignment_);
}

bool quick_form_of(const Prepared& p, QuickForm& f) {
  // Clearing the form first keeps operands and slots of an earlier use from showing through where
  // this shape sets none.
  f = QuickForm{};
  if (p.kind_ == Prepared::Kind::condition) {
    const Tree& t = *p.tree_;
    if (t.quick.kind != quick_compare) return false;
    take_operand(t, t.quick.left, f, 0);
    take_operand(t, t.quick.right, f, 1);
    f.holds = order_mask(t.quick.cmp);
    f.kind = quick_compare;
    return true;
  }
  if (p.kind_ != Prepared::Kind::assign_number) return false;
  const Assignment& a = *p.assignment_;
  if (a.dynamic || !a.quick_target) return false;  // element targets keep no parsed expression
  const Tree& t = *a.expr;
  // Uses the same numbering of the kinds as run_number: below quick_lone there is no numeric
  // shape.
  if (t.quick.kind < quick_lone) return false;
  take_operand(t, t.quick.left, f, 0);
  if (t.quick.kind != quick_lone) take_operand(t, t.quick.right, f, 1);
  f.kind = t.quick.kind;
  // The target is handed out as its slot inside the assignment, so the form also depends on the
  // assignment staying alive.
  f.target = &a.targets.front().slot;
  return true;
}

std::size_t prepared_length(const Prepared& p) {
  return p.assignment_ ? p.assignment_->expr_offset + p.assignment_->expr->length : p.tree_->length;
}

bool condition_holds(std::string_view condition_text) {
  std::size_t pos = 0;
  return eval_condition(condition_text, pos, false);
}

namespace {

// Element indices: evaluated, or skipped up to the `}` or `,` that ends them.
std::int64_t evaluate_index(std::string_view t, std::size_t& p) {
  return static_cast<std::int64_t>(rescale(eval_number(t, p), 0).v);
}

// Reads a name and an optional count of places written as name:2 or name[2]. The index function
// decides what happens to element indices: evaluated for real use, or skipped when only the extent
// of the target is wanted.
AssignTarget read_target_with(std::string_view text, std::size_t& pos,
                              const std::function<std::int64_t(std::string_view, std::size_t&)>& index) {
  AssignTarget target;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  target.name = read_name(text, pos, index);
  // Once v exceeds kMaxPlaces further digits are consumed but no longer added, so a long run of
  // digits cannot overflow, and the result is capped. Without any digit the answer is -1.
  const auto digits = [&](std::size_t& p) {
    int v = 0;
    bool any = false;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p, any = true)
      if (v <= kMaxPlaces) v = v * 10 + (text[p] - '0');  // more is the most there is
    return any ? std::min(v, kMaxPlaces) : -1;
  };
  if (pos < text.size() && text[pos] == ':') {
    std::size_t p = pos + 1;
    const int places = digits(p);
    // pos moves only when the count is well formed. Otherwise it stays on the colon or bracket,
    // and read_targets, finding no = there, does not take this as a target.
    if (places >= 0) target.places = places, pos = p;
  } else if (pos < text.size() && text[pos] == '[') {
    std::size_t p = pos + 1;
    const int places = digits(p);
    if (places >= 0 && p < text.size() && text[p] == ']') target.places = places, pos = p + 1;
  }
  return target;
}

AssignTarget read_target_skipping(std::string_view text, std::size_t& pos, bool& dynamic) {
  return read_target_with(text, pos, [&dynamic](std::string_view t, std::size_t& p) -> std::int64_t {
    // Set only when the name really has an index, because this function is called for nothing
    // else.
    dynamic = true;
    int depth = 0;
    for (; p < t.size(); ++p) {
      const char c = t[p];
      if (os::wide_group_at(t, p)) {
        p += os::kWideGroupSize - 1;
      } else if (c == '"' || c == '@' || static_cast<unsigned char>(c) == 0xAC) {
        const std::size_t e = os::find_outside_wide(t, c, p + 1);
        if (e == std::string_view::npos) break;
        p = e;
      } else if (c == '(' || c == '{') {
        // Nested parentheses and braces hide their commas: in f(1,2),3 the skip passes the comma
        // at depth 1 and stops at the one before 3. p is left on the character that ended the
        // index, for read_name to go on from.
        ++depth;
      } else if ((c == ')' || c == '}' || c == ',') && depth == 0) {
        break;
      } else if (c == ')' || c == '}') {
        --depth;
      }
    }
    // A placeholder index, which is why names read this way cannot be used for a store.
    return 0;
  });
}

}  // namespace

AssignTarget read_target(std::string_view text, std::size_t& pos) { return read_target_with(text, pos, evaluate_index); }

std::string read_variable_name(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return read_name(text, pos, evaluate_index);
}

std::vector<AssignTarget> read_targets(std::string_view text, std::size_t& pos, bool* dynamic) {
  std::vector<AssignTarget> targets;
  for (;;) {
    // Works on copies of the position; pos advances only past a confirmed =, so a failed attempt
    // leaves it at the start of the expression.
    std::size_t p = pos;
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size() || !(name_start(static_cast<unsigned char>(text[p])) || text[p] == '<')) break;
    std::size_t q = p;
    AssignTarget t;
    // After the first target, an error means the text is not another target but the expression,
    // which will report its own errors when it is evaluated. For the first target there is no such
    // second reading, and the error goes to the caller.
    try {
      t = dynamic ? read_target_skipping(text, q, *dynamic) : read_target(text, q);
    } catch (const RunError&) {
      if (targets.empty()) throw;
      break;
    }
    while (q < text.size() && text[q] == ' ') ++q;
    // A doubled = is a comparison and not an assignment: a = b == c has the one target a and the
    // expression b == c, while a = b = c + 1 has the targets a and b.
    if (q >= text.size() || text[q] != '=' || (q + 1 < text.size() && text[q + 1] == '=')) break;
    targets.push_back(std::move(t));
    pos = q + 1;
  }
  if (targets.empty()) raise_error(kErrName, std::string(text.substr(pos)));
  return targets;
}

void assign_number(std::string_view text, std::size_t& pos) {
  // Goes through the cached assignment, so repeated text runs the same quick and 64-bit forms as a
  // prepared one.
  pos += run_assignment(*cached_assignment(text.substr(pos), false), false);
}

void assign_string(std::string_view text, std::size_t& pos) {
  pos += run_assignment(*cached_assignment(text.substr(pos), true), true);
}

// Shared: filled once at start-up before any interpreter thread runs, read-only after.
EvalHooks& eval_hooks() {
  static EvalHooks hooks;
  return hooks;
}

}  // namespace telun::lang
