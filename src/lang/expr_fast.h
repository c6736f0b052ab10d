// expr_fast.h — numeric subtrees as flat postfix code run on 64-bit integers. A run gives up
// (and the caller takes the exact path) whenever a value is not a plain scaled number, a
// result leaves 64 bits, or places would need the exact rules; it has no side effects, so the
// exact path may evaluate the same subtree again. Internal to the evaluators.
#pragma once

#include <cstdint>
#include <vector>

namespace telun::lang {

struct Tree;

struct FastOp {
  enum Code : std::uint8_t { constant, variable, negate, add, subtract, multiply, divide };
  Code code = constant;
  std::uint8_t places = 0;     // constant
  std::int32_t node = -1;      // variable: its node (name and slot)
  std::int64_t value = 0;      // constant: value × 10^places
};

// A scaled value: v × 10^-places, v never INT64_MIN.
struct FastNum {
  std::int64_t v = 0;
  int places = 0;
};

// Appends the code of numeric node i to out; false (out unchanged) when some part of it
// has no 64-bit form (a constant beyond 64 bits) or the stack would be too deep.
bool compile_fast(const Tree& tree, int node, std::vector<FastOp>& out);

// Runs code [begin, end); divisions compute at least min_places. False: take the exact path.
bool run_fast(const Tree& tree, const FastOp* begin, const FastOp* end, int min_places, FastNum& out);

}  // namespace telun::lang
