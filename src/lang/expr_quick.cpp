// expr_quick.cpp — finding and running the two-operand shapes of expr_quick.h.
#include "lang/expr_quick.h"

#include "lang/decimal.h"
#include "lang/expr_tree.h"
#include "lang/number.h"
#include "lang/variables.h"

namespace telun::lang {
namespace {

// The single load code of a node that is a lone constant or variable.
bool lone_operand(const Tree& t, int node, FastOp& op) {
  if (node < 0) return false;
  const Node& n = t.nodes[node];
  // Exactly one operation means there is no arithmetic below the node.
  if (n.fast_begin < 0 || n.fast_end - n.fast_begin != 1) return false;
  op = t.code[n.fast_begin];
  return op.code == FastOp::load && op.source != FastOp::saved;
}

inline bool operand(const Tree& t, VariableArea& area, const FastOp& op, std::int64_t& v, int& p) {
  if (op.source == FastOp::constant) {
    v = op.value, p = op.places;
    return true;
  }
  // The node's slot is tried first; read_fast_number runs only when that gives no value.
  const Node& n = t.nodes[op.node];
  return area.slot_scaled(n.slot, v, p) || read_fast_number(area, n, v, p);
}

}  // namespace

QuickShape quick_shape_of(const Tree& t) {
  QuickShape s;
  if (t.root < 0) return s;
  const Node& root = t.nodes[t.root];
  if (root.op == Op::compare) {
    // One item, no range, an ordering operator.
    if (root.kids.size() != 3 || root.kids[2] >= 0 || root.cmp == Compare::fold_case || root.cmp == Compare::fold_all)
      return s;
    if (!lone_operand(t, root.kids[0], s.left) || !lone_operand(t, root.kids[1], s.right)) return s;
    s.kind = QuickShape::compare;
    s.cmp = root.cmp;
    return s;
  }
  if (root.fast_begin < 0) return s;
  const int length = root.fast_end - root.fast_begin;
  const FastOp* code = t.code.data() + root.fast_begin;
  if (code[0].code != FastOp::load || code[0].source == FastOp::saved) return s;
  if (length == 1) {
    s.left = code[0];
    s.kind = QuickShape::lone;
    return s;
  }
  // The second operation carries both the operator and its right operand, so x - 5 is two entries:
  // load x, then subtract 5.
  if (length != 2 || code[1].source == FastOp::saved) return s;
  if (code[1].code != FastOp::add && code[1].code != FastOp::subtract) return s;
  s.left = code[0];
  s.right = code[1];
  s.kind = code[1].code == FastOp::add ? QuickShape::add : QuickShape::subtract;
  return s;
}

bool quick_test(const Tree& t, bool& holds) {
  if (number_format().floating) return false;
  VariableArea& area = variables();
  std::int64_t a, b;
  int pa, pb;
  // False means there is no answer here, not that the condition fails; the answer itself goes into
  // holds. Differing places give up as well, because 1.5 held as 15 and 1.50 held as 150 cannot be
  // compared by their raw integers.
  if (!operand(t, area, t.quick.left, a, pa) || !operand(t, area, t.quick.right, b, pb) || pa != pb) return false;
  holds = order_holds(t.quick.cmp, a < b ? -1 : a > b ? 1 : 0);
  return true;
}

// Needs a shape of kind lone, add or subtract, since whatever is neither lone nor add is run as a
// subtraction. When it returns false, value may already hold a wrapped result, while places is
// untouched.
bool quick_number(const Tree& t, std::int64_t& value, int& places) {
  if (number_format().floating) return false;
  VariableArea& area = variables();
  std::int64_t a, b;
  int pa, pb;
  if (!operand(t, area, t.quick.left, a, pa)) return false;
  if (t.quick.kind == QuickShape::lone) {
    value = a, places = pa;
    return true;
  }
  if (!operand(t, area, t.quick.right, b, pb) || pa != pb) return false;
  const bool over = t.quick.kind == QuickShape::add ? __builtin_add_overflow(a, b, &value)
                                                    : __builtin_sub_overflow(a, b, &value);
  if (over || value == INT64_MIN) return false;
  places = pa;
  return true;
}

}  // namespace telun::lang
