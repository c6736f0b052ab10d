// expr_quick.cpp — finding the two-operand shape of a parsed tree.
#include "lang/value/expr_quick.h"

#include "lang/value/expr_tree.h"

namespace telun::lang {
namespace {

// The single load code of a node that is a lone constant or variable.
bool lone_operand(const Tree& t, int node, FastOp& op) {
  if (node < 0) return false;
  const Node& n = t.nodes[node];
  if (n.fast_begin < 0 || n.fast_end - n.fast_begin != 1) return false;
  op = t.code[n.fast_begin];
  return op.code == FastOp::load && op.source != FastOp::saved;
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
    s.kind = quick_compare;
    s.cmp = root.cmp;
    return s;
  }
  if (root.fast_begin < 0) return s;
  const int length = root.fast_end - root.fast_begin;
  const FastOp* code = t.code.data() + root.fast_begin;
  if (code[0].code != FastOp::load || code[0].source == FastOp::saved) return s;
  if (length == 1) {
    s.left = code[0];
    s.kind = quick_lone;
    return s;
  }
  if (length != 2 || code[1].source == FastOp::saved) return s;
  if (code[1].code != FastOp::add && code[1].code != FastOp::subtract) return s;
  s.left = code[0];
  s.right = code[1];
  s.kind = code[1].code == FastOp::add ? quick_add : quick_subtract;
  return s;
}

}  // namespace telun::lang
