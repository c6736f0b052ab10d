// expr_tree.h — the parsed form of an expression or condition text: a node list that the
// evaluator walks. Internal to the evaluators.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/value/conditions.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/expr_value.h"
#include "lang/value/expr_fast.h"
#include "lang/value/expr_quick.h"
#include "lang/value/value.h"
#include "lang/value/interpreter_context.h"
#include "lang/value/variables.h"

namespace telun::lang {

enum class Op : std::uint8_t {
  constant,     // value
  variable,     // name
  element,      // name + kids (indices)
  negate,       // kids[0]
  add, subtract, multiply, divide, join,  // kids[0], kids[1]
  choose,       // kids: condition, if true, if false
  call,         // name, args_begin..args_end: argument text span; with fast, kids: the arguments
  fail,         // raise error `error` with `name` as detail
  // condition nodes
  compare,      // cmp, kids[0] operand, then items: pairs (low, high or -1)
  lone,         // kids[0] operand: true, false or a logical value
  truth,        // constant truth (the words true and false): value.yes
  negation,     // kids[0]
  either, both, // kids[0], kids[1], evaluated left to right
};

struct Tree;

// A call's argument parsed at its place in the call's text, in one evaluation mode.
struct ArgumentTree {
  std::size_t pos;
  unsigned stop;
  std::shared_ptr<const Tree> tree;
};

struct Node {
  Op op = Op::constant;
  Compare cmp = Compare::eq;
  int error = 0;
  std::string name;
  Value value;
  std::vector<int> kids;
  std::size_t args_begin = 0, args_end = 0;
  bool numeric = false;      // only constants, variables and arithmetic below
  int fast_begin = -1;       // its 64-bit code in Tree::code, when it heads a numeric subtree
  int fast_end = -1;
  mutable VarSlot slot;      // variable: where its name was last found
  mutable std::vector<ArgumentTree> arguments;  // call: the arguments as they were read
  const FastBuiltin* fast = nullptr;            // call: the built-in's 64-bit form
};

struct Tree {
  std::string text;        // the text the positions refer to (from the scan position on)
  std::vector<Node> nodes;
  int root = -1;
  std::size_t length = 0;  // characters consumed
  std::vector<FastOp> code;
  QuickShape quick;        // its two-operand shape, if it has one
};

// An assignment statement's tail: its targets and the expression after the last `=`.
// Only assignments whose target names need no evaluation (no element names) are kept.
struct Assignment {
  struct Target {
    std::string name;
    int places = -1;
    mutable VarSlot slot;
  };
  std::string text;        // the text the assignment was read from (from the scan position on)
  std::vector<Target> targets;
  int places = -1;         // the largest declared places of the targets
  std::size_t expr_offset = 0;
  std::shared_ptr<const Tree> expr;
  bool dynamic = false;    // targets are element names: read them (and the rest) each time
  bool quick_target = false;  // one target without declared places and an expression of a quick shape
};

// Parses a value expression (condition = false) or a condition from the start of text.
std::shared_ptr<const Tree> parse_expression(std::string_view text, unsigned stop);
std::shared_ptr<const Tree> parse_condition(std::string_view text, bool inside_parens);

// Cached parse of text (keyed by the text and the mode).
const std::shared_ptr<const Tree>& cached_expression(std::string_view text, unsigned stop);
const std::shared_ptr<const Tree>& cached_condition(std::string_view text, bool inside_parens);
// Cached assignment tail (string_value: a .sets one). Errors in the targets are raised
// and nothing is kept.
const std::shared_ptr<const Assignment>& cached_assignment(std::string_view text, bool string_value);

// Reads `target =` groups at pos; the expression starts where no further target follows.
// With dynamic given, element indices are skipped unevaluated (the names are then not
// usable) and *dynamic tells whether there were any.
std::vector<AssignTarget> read_targets(std::string_view text, std::size_t& pos, bool* dynamic = nullptr);

// Evaluations running on this thread (trees are not dropped from its cache while one runs).
inline int& evaluation_depth() { return current_context().evaluation_depth; }

// Walks a tree.
void evaluate(const Tree& tree, int node, Value& out, int target_places);
bool test(const Tree& tree, int node);

}  // namespace telun::lang
