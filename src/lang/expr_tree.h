// expr_tree.h — the parsed form of an expression or condition text: a node list that the
// evaluator walks. Internal to the evaluators.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/conditions.h"
#include "lang/value.h"

namespace telun::lang {

enum class Op : std::uint8_t {
  constant,     // value
  variable,     // name
  element,      // name + kids (indices)
  negate,       // kids[0]
  add, subtract, multiply, divide, join,  // kids[0], kids[1]
  choose,       // kids: condition, if true, if false
  call,         // name, args_begin..args_end: argument text span
  fail,         // raise error `error` with `name` as detail
  // condition nodes
  compare,      // cmp, kids[0] operand, then items: pairs (low, high or -1)
  lone,         // kids[0] operand: true, false or a logical value
  truth,        // constant truth (the words true and false): value.yes
  negation,     // kids[0]
  either, both, // kids[0], kids[1], evaluated left to right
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
};

struct Tree {
  std::string text;        // the text the positions refer to (from the scan position on)
  std::vector<Node> nodes;
  int root = -1;
  std::size_t length = 0;  // characters consumed
};

// Parses a value expression (condition = false) or a condition from the start of text.
std::unique_ptr<Tree> parse_expression(std::string_view text, unsigned stop);
std::unique_ptr<Tree> parse_condition(std::string_view text, bool inside_parens);

// Cached parse of text (keyed by the text and the mode).
const Tree& cached_expression(std::string_view text, unsigned stop);
const Tree& cached_condition(std::string_view text, bool inside_parens);

// Evaluations running (trees are not dropped from the cache while one runs).
int& evaluation_depth();

// Walks a tree.
void evaluate(const Tree& tree, int node, Value& out, int target_places);
bool test(const Tree& tree, int node);

}  // namespace telun::lang
