// expr_fast.cpp — compiling numeric subtrees to postfix code and running it in 64 bits.
#include "lang/expr_fast.h"

#include <cstring>
#include <limits>

#include "lang/expr_tree.h"
#include "lang/variables.h"

namespace telun::lang {
namespace {

// Turns a numeric subtree into postfix code and runs it on a small stack of scaled 64-bit
// integers. compile_fast has emit append the operations and measure the stack they need; run_fast
// then loads variables through read_number and works on the top entries, using align and divide
// where places matter. A result that overflows or equals INT64_MIN ends the run with false, and
// out is written only when the whole run succeeds.
constexpr int kStackDepth = 32;
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

constexpr std::int64_t kPow10[19] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                     1000000000, 10000000000, 100000000000, 1000000000000,
                                     10000000000000, 100000000000000, 1000000000000000,
                                     10000000000000000, 100000000000000000, 1000000000000000000};

// Stack depth the code of node i needs; -1 when it has no 64-bit form.
int emit(const Tree& t, int i, std::vector<FastOp>& out) {
  const Node& n = t.nodes[i];
  FastOp op;
  switch (n.op) {
    case Op::constant:
      if (!n.value.is_number() || n.value.num.kind != Num::Kind::scaled || n.value.num.v <= kMin ||
          n.value.num.v > std::numeric_limits<std::int64_t>::max())
        return -1;
      op.code = FastOp::constant;
      op.value = static_cast<std::int64_t>(n.value.num.v);
      op.places = n.value.num.places;
      out.push_back(op);
      return 1;
    case Op::variable:
      op.code = FastOp::variable;
      // Only the node index is stored, so each run reads the variable's current value.
      op.node = i;
      out.push_back(op);
      return 1;
    case Op::negate: {
      const int d = emit(t, n.kids[0], out);
      if (d < 0) return -1;
      op.code = FastOp::negate;
      out.push_back(op);
      return d;
    }
    case Op::add: case Op::subtract: case Op::multiply: case Op::divide: {
      const int a = emit(t, n.kids[0], out);
      // Operations already appended stay in out when an operand fails; compile_fast cuts them off.
      if (a < 0) return -1;
      const int b = emit(t, n.kids[1], out);
      if (b < 0) return -1;
      op.code = n.op == Op::add ? FastOp::add : n.op == Op::subtract ? FastOp::subtract
              : n.op == Op::multiply ? FastOp::multiply : FastOp::divide;
      out.push_back(op);
      // The left result occupies one entry while the right side runs, hence b + 1: x + y needs
      // max(1, 2) = 2 entries, and x + (y + z) needs max(1, 3) = 3.
      return std::max(a, b + 1);
    }
    default:
      return -1;
  }
}

// A number variable's value when it is a plain scaled number inside 64 bits.
bool read_number(const Node& n, FastNum& out) {
  VariableArea& area = variables();
  const Lookup r = area.find(n.name, n.slot);
  if (!r.found || r.type != VarType::number) return false;
  const std::uint8_t* bytes = area.data() + r.value;
  if (number_format().binary()) {
    std::int32_t tag;
    std::memcpy(&tag, bytes + 8, 4);
    // Only a tag from 0 to kMaxPlaces is usable as a number of places; with another tag the value
    // is left to the exact path.
    if (tag < 0 || tag > kMaxPlaces) return false;
    std::memcpy(&out.v, bytes, 8);
    out.places = tag;
    return out.v != kMin;
  }
  const Num num = decode_bytes(bytes);
  if (num.kind != Num::Kind::scaled || num.v <= kMin || num.v > std::numeric_limits<std::int64_t>::max()) return false;
  out.v = static_cast<std::int64_t>(num.v);
  out.places = num.places;
  return true;
}

// Brings a and b to the same places; false when a value leaves 64 bits.
bool align(FastNum& a, FastNum& b) {
  if (a.places == b.places) return true;
  FastNum& low = a.places < b.places ? a : b;
  const int d = (a.places < b.places ? b.places : a.places) - low.places;
  // kPow10 ends at 10^18, so a wider gap must give up before the table is indexed. For 1.5 and
  // 0.25, held as 15 with 1 place and 25 with 2, low is the 15, d is 1, and it becomes 150 with 2
  // places.
  if (d > 18 || __builtin_mul_overflow(low.v, kPow10[d], &low.v) || low.v == kMin) return false;
  low.places += d;
  return true;
}

// Subtracting from an unsigned zero gives the absolute value without signed overflow.
std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

// The exact division rules of decimal.cpp for operands and quotient inside 64 bits.
bool divide(FastNum a, FastNum b, int min_places, FastNum& out) {
  if (b.v == 0) return false;
  int places = a.places > b.places ? a.places : b.places;
  if (min_places > places) places = min_places;
  if (places > kMaxPlaces) return false;
  // Scales the dividend so that the integer quotient comes out with the wanted places. For 2 / 3
  // with min_places 2, shift is 2 + 0 - 0 = 2, and 200 / 3 gives 66 with remainder 2. It cannot be
  // negative, because places is at least a.places.
  const int shift = places + b.places - a.places;
  if (shift > 18) return false;
  std::uint64_t dividend;
  if (__builtin_mul_overflow(magnitude(a.v), static_cast<std::uint64_t>(kPow10[shift]), &dividend)) return false;
  const std::uint64_t divisor = magnitude(b.v);
  std::uint64_t q = dividend / divisor;
  const std::uint64_t r = dividend % divisor;
  // Rounds halves away from zero, as q is a magnitude. Comparing r with divisor - r avoids
  // doubling r, which could overflow. For 2 / 3 the test is 2 >= 1, so 66 becomes 67, meaning
  // 0.67.
  if (number_settings().rounding && r >= divisor - r) ++q;
  if (q > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
  const std::int64_t v = static_cast<std::int64_t>(q);
  out.v = (a.v < 0) != (b.v < 0) ? -v : v;
  out.places = places;
  return true;
}

}  // namespace

bool compile_fast(const Tree& tree, int node, std::vector<FastOp>& out) {
  const std::size_t size = out.size();
  const int depth = emit(tree, node, out);
  // run_fast does not check top when it pushes, so this limit is what keeps it inside its fixed
  // stack.
  if (depth < 0 || depth > kStackDepth) {
    out.resize(size);
    return false;
  }
  return true;
}

bool run_fast(const Tree& tree, const FastOp* op, const FastOp* end, int min_places, FastNum& out) {
  // Floating-point arithmetic turns every result into a double: the exact path does that.
  if (number_format().floating) return false;
  FastNum stack[kStackDepth];
  int top = -1;
  for (; op != end; ++op) {
    switch (op->code) {
      case FastOp::constant:
        stack[++top] = {op->value, op->places};
        break;
      case FastOp::variable:
        if (!read_number(tree.nodes[op->node], stack[++top])) return false;
        break;
      case FastOp::negate:
        // Cannot overflow, since no stack entry holds INT64_MIN.
        stack[top].v = -stack[top].v;
        break;
      case FastOp::add: case FastOp::subtract: {
        FastNum& a = stack[top - 1];
        FastNum& b = stack[top--];
        if (!align(a, b)) return false;
        const bool over = op->code == FastOp::add ? __builtin_add_overflow(a.v, b.v, &a.v)
                                                  : __builtin_sub_overflow(a.v, b.v, &a.v);
        if (over || a.v == kMin) return false;
        break;
      }
      case FastOp::multiply: {
        FastNum& a = stack[top - 1];
        const FastNum& b = stack[top--];
        // Places add up in a product: 1.5 times 0.25 is 15 * 25 = 375 with 1 + 2 = 3 places, or
        // 0.375.
        if (a.places + b.places > kMaxPlaces || __builtin_mul_overflow(a.v, b.v, &a.v) || a.v == kMin) return false;
        a.places += b.places;
        break;
      }
      case FastOp::divide: {
        const FastNum b = stack[top--];
        // divide takes its operands by value, so the result may overwrite the slot of the left
        // operand.
        if (!divide(stack[top], b, min_places, stack[top])) return false;
        break;
      }
    }
  }
  out = stack[0];
  return true;
}

}  // namespace telun::lang
