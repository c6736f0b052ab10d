// expr_fast.cpp — compiling numeric subtrees to postfix code and running it in 64 bits.
#include "lang/value/expr_fast.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "lang/value/expr_tree.h"
#include "lang/value/variables.h"

namespace telun::lang {
namespace {

// Bounds the two stacks in run_fast. compile_fast refuses code that needs more slots, so run_fast
// pushes without checking the index; both must use this constant.
constexpr int kStackDepth = 32;
// A constant or decoded number equal to this is refused, because its negation does not fit in 64
// bits.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// 10^18 is the largest power of ten a signed 64-bit integer holds. Code that indexes this table
// must first check that the exponent is at most 18.
constexpr std::int64_t kPow10[19] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                     1000000000, 10000000000, 100000000000, 1000000000000,
                                     10000000000000, 100000000000000, 1000000000000000,
                                     10000000000000000, 100000000000000000, 1000000000000000000};

// The operand of a leaf node; false when node i is not a leaf with a 64-bit form.
bool leaf(const Tree& t, int i, FastOp& op) {
  const Node& n = t.nodes[i];
  if (n.op == Op::variable) {
    op.source = FastOp::variable;
    op.node = i;
    return true;
  }
  if (n.op != Op::constant || !n.value.is_number()) return false;
  const Num& num = n.value.num;
  if (num.kind != Num::Kind::scaled || num.v <= kMin || num.v > std::numeric_limits<std::int64_t>::max()) return false;
  op.source = FastOp::constant;
  op.value = static_cast<std::int64_t>(num.v);
  op.places = num.places;
  return true;
}

int emit(const Tree& t, int i, std::vector<FastOp>& out);

// The code of one operator of a chain whose left operand is in the accumulator.
int emit_link(const Tree& t, const Node& n, std::vector<FastOp>& out) {
  FastOp op;
  op.code = n.op == Op::add ? FastOp::add : n.op == Op::subtract ? FastOp::subtract
          : n.op == Op::multiply ? FastOp::multiply : FastOp::divide;
  // A leaf on the right is combined with the accumulator directly and needs no stack slot: `a + 2`
  // becomes load a, add 2.
  if (leaf(t, n.kids[1], op)) {
    out.push_back(op);
    return 0;
  }
  // A right operand that is a subtree needs the accumulator itself, so the left value is put aside
  // first: `a - b * c` becomes load a, push, load b, multiply c, subtract saved.
  FastOp push;
  push.code = FastOp::push;
  push.source = FastOp::saved;
  out.push_back(push);
  const int b = emit(t, n.kids[1], out);
  if (b < 0) return -1;
  op.source = FastOp::saved;
  out.push_back(op);
  // One slot more than the subtree needs, since the left value stays on the stack while the
  // subtree runs.
  return b + 1;
}

bool arithmetic(Op op) { return op == Op::add || op == Op::subtract || op == Op::multiply || op == Op::divide; }

// Appends the code of node i; returns the saved values it needs at most, -1 when it has no
// 64-bit form. A chain of operators is emitted from its first operand on, without recursion.
int emit(const Tree& t, int i, std::vector<FastOp>& out) {
  const Node& n = t.nodes[i];
  FastOp op;
  if (leaf(t, i, op)) {
    op.code = FastOp::load;
    out.push_back(op);
    return 0;
  }
  if (n.op == Op::call) {
    // The kids are filled in by the parser's fast_arguments; a call that kept just its argument
    // text has no 64-bit form.
    if (!n.fast || static_cast<int>(n.kids.size()) != n.fast->arity) return -1;
    int depth = 0;
    for (std::size_t k = 0; k < n.kids.size(); ++k) {
      if (k > 0) {
        FastOp push;
        push.code = FastOp::push;
        push.source = FastOp::saved;
        out.push_back(push);
      }
      const int d = emit(t, n.kids[k], out);
      if (d < 0) return -1;
      // Argument k runs while the k arguments before it occupy the stack. Three leaf arguments
      // therefore need two slots, the third staying in the accumulator.
      depth = std::max(depth, d + static_cast<int>(k));
    }
    op.code = FastOp::call;
    op.source = FastOp::saved;
    op.node = i;
    out.push_back(op);
    return depth;
  }
  if (n.op == Op::negate) {
    const int d = emit(t, n.kids[0], out);
    // The source keeps its default, constant, so run_fast fetches an unused 0 before it flips the
    // accumulator.
    op.code = FastOp::negate;
    out.push_back(op);
    return d;
  }
  if (!arithmetic(n.op)) return -1;
  // Collects the operators from the outermost down the left kids; the code is then emitted in
  // reverse. For `a - b - c` the spine is the outer subtract, then the inner one, and the inner
  // link comes out first.
  std::vector<int> spine;
  for (int k = i; arithmetic(t.nodes[k].op); k = t.nodes[k].kids[0]) spine.push_back(k);
  int depth = emit(t, t.nodes[spine.back()].kids[0], out);
  // Stops at the first part without a 64-bit form. The code appended so far stays in out, and
  // compile_fast cuts it off.
  for (std::size_t s = spine.size(); depth >= 0 && s-- > 0;) {
    const int d = emit_link(t, t.nodes[spine[s]], out);
    depth = d < 0 ? -1 : std::max(depth, d);
  }
  return depth;
}

}  // namespace

bool read_fast_number(VariableArea& area, const Node& n, std::int64_t& v, int& places) {
  if (area.slot_scaled(n.slot, v, places)) return true;
  // Without a scaled value from the slot, the variable is looked up by name, and its stored bytes
  // are decoded according to the number format.
  const Lookup r = area.find(n.name, n.slot);
  if (!r.found || r.type != VarType::number) return false;
  const std::uint8_t* bytes = area.data() + r.value;
  // In the binary format the 64-bit value comes first and a 32-bit tag follows it. A tag within
  // 0..kMaxPlaces is the number of places; with other tags the caller has to take the exact path.
  // The bytes are copied with memcpy, so they need no alignment.
  if (number_format().binary()) {
    std::int32_t tag;
    std::memcpy(&tag, bytes + 8, 4);
    if (tag < 0 || tag > kMaxPlaces) return false;
    std::memcpy(&v, bytes, 8);
    places = tag;
    return v != kMin;
  }
  const Num num = decode_bytes(bytes);
  if (num.kind != Num::Kind::scaled || num.v <= kMin || num.v > std::numeric_limits<std::int64_t>::max()) return false;
  v = static_cast<std::int64_t>(num.v);
  places = num.places;
  return true;
}

namespace {

// Brings v from places `from` up to places `to`; false when it leaves 64 bits.
bool scale_up(std::int64_t& v, int from, int to) {
  // Callers pass to >= from, so d is not negative. Example: 15 with 1 place brought to 3 places
  // has d = 2 and becomes 1500.
  const int d = to - from;
  std::int64_t r;
  // The test of d comes first because it guards the table index. On failure v keeps its old value.
  if (d > 18 || __builtin_mul_overflow(v, kPow10[d], &r) || !fits_fast(r)) return false;
  v = r;
  return true;
}

// The subtraction is done unsigned, so it is defined even for the smallest 64-bit value.
std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

// The exact division rules of decimal.cpp for operands and quotient inside 64 bits.
bool divide(std::int64_t& av, int& ap, std::int64_t bv, int bp, int min_places) {
  // A zero divisor is left to the exact path.
  if (bv == 0) return false;
  int places = ap > bp ? ap : bp;
  if (min_places > places) places = min_places;
  if (places > kMaxPlaces) return false;
  // Scaling the dividend by 10^shift gives the quotient exactly `places` places. Example: 1.5 /
  // 0.25 is 15 (1 place) by 25 (2 places); places = 2, shift = 3, 15000 / 25 = 600, which is 6.00.
  // The shift is never negative, as places >= ap.
  const int shift = places + bp - ap;
  if (shift > 18) return false;
  std::uint64_t dividend;
  if (__builtin_mul_overflow(magnitude(av), static_cast<std::uint64_t>(kPow10[shift]), &dividend)) return false;
  const std::uint64_t divisor = magnitude(bv);
  std::uint64_t q = dividend / divisor;
  const std::uint64_t r = dividend % divisor;
  // Tests 2r >= divisor without the doubling that could overflow. Example: 2 / 3 with 2 places is
  // 200 / 3 = 66, remainder 2, and 2 >= 1 gives 67. Working on magnitudes rounds halves away from
  // zero.
  if (number_settings().rounding && r >= divisor - r) ++q;
  if (q > static_cast<std::uint64_t>(kMaxFastMagnitude)) return false;
  const std::int64_t v = static_cast<std::int64_t>(q);
  av = (av < 0) != (bv < 0) ? -v : v;
  ap = places;
  return true;
}

}  // namespace

bool compile_fast(const Tree& tree, int node, std::vector<FastOp>& out) {
  // emit may append steps before it meets a part it cannot handle, so the old size is kept for the
  // way back.
  const std::size_t size = out.size();
  const int depth = emit(tree, node, out);
  if (depth < 0 || depth > kStackDepth) {
    out.resize(size);
    return false;
  }
  return true;
}

bool run_fast(const Tree& tree, const FastOp* op, const FastOp* end, int min_places, std::int64_t& value,
              int& places) {
  // Floating-point arithmetic turns every result into a double: the exact path does that.
  if (number_format().floating) return false;
  VariableArea& area = variables();
  // The accumulator and operand live in scalars so that they stay in registers.
  std::int64_t saved_v[kStackDepth];
  int saved_p[kStackDepth];
  // -1 means that the stack is empty; pushes and pops pair up as emit laid them out.
  int top = -1;
  std::int64_t av = 0, xv = 0;
  int ap = 0, xp = 0;
  for (; op != end; ++op) {
    if (op->code == FastOp::call) {
      const FastBuiltin& f = *tree.nodes[op->node].fast;
      std::int64_t values[kMaxFastArguments];
      int arg_places[kMaxFastArguments];
      values[f.arity - 1] = av, arg_places[f.arity - 1] = ap;
      // The saved arguments come off in reverse: with three arguments the last pushed is
      // values[1], then values[0].
      for (int k = f.arity - 2; k >= 0; --k) values[k] = saved_v[top], arg_places[k] = saved_p[top], --top;
      // The result lands in the accumulator straight away; the arguments were copied out of it
      // before.
      if (!f.run(values, arg_places, av, ap) || !fits_fast(av)) return false;
      continue;
    }
    switch (op->source) {
      case FastOp::constant:
        xv = op->value, xp = op->places;
        break;
      case FastOp::variable: {
        const Node& n = tree.nodes[op->node];
        if (!area.slot_scaled(n.slot, xv, xp) && !read_fast_number(area, n, xv, xp)) return false;
        break;
      }
      case FastOp::saved:
        // A push ends its step here, since it has no operand to combine.
        if (op->code == FastOp::push) {
          ++top, saved_v[top] = av, saved_p[top] = ap;
          continue;
        }
        // The right operand was computed last and sits in the accumulator. It moves to xv and the
        // saved left value comes back to av, which subtract and divide depend on.
        xv = av, xp = ap;
        av = saved_v[top], ap = saved_p[top], --top;
        break;
    }
    switch (op->code) {
      case FastOp::load:
        av = xv, ap = xp;
        break;
      case FastOp::negate:
        av = -av;
        break;
      case FastOp::add: case FastOp::subtract: {
        // Both sides are brought to the larger number of places first: 1.5 + 0.25 is 15 and 25,
        // then 150 + 25 = 175 with 2 places.
        if (ap != xp) {
          if (ap < xp ? !scale_up(av, ap, xp) : !scale_up(xv, xp, ap)) return false;
          if (ap < xp) ap = xp;
        }
        const bool over = op->code == FastOp::add ? __builtin_add_overflow(av, xv, &av)
                                                  : __builtin_sub_overflow(av, xv, &av);
        if (over || !fits_fast(av)) return false;
        break;
      }
      case FastOp::multiply:
        // Places add up in a product: 1.5 * 0.25 is 15 * 25 = 375 with 3 places. The sum must stay
        // within kMaxPlaces.
        if (ap + xp > kMaxPlaces || __builtin_mul_overflow(av, xv, &av) || !fits_fast(av)) return false;
        ap += xp;
        break;
      case FastOp::divide:
        if (!divide(av, ap, xv, xp, min_places)) return false;
        break;
      case FastOp::push: case FastOp::call:
        break;
    }
  }
  // The outputs are written at the very end, so a run that gives up leaves the caller's variables
  // as they were.
  value = av;
  places = ap;
  return true;
}

}  // namespace telun::lang
