// expr_fast.h — numeric subtrees as flat postfix code run on 64-bit integers. A run gives up
// (and the caller takes the exact path) whenever a value is not a plain scaled number, a
// result leaves 64 bits, or places would need the exact rules; it has no side effects, so the
// exact path may evaluate the same subtree again. Internal to the evaluators.
#pragma once

#include <cstdint>
#include <vector>

namespace telun::lang {

struct Node;
struct Tree;
class VariableArea;

// One step of an accumulator machine: load sets the accumulator from the operand, the
// arithmetic codes combine the accumulator with it (acc = acc op operand), push saves the
// accumulator for a right operand that is itself a subtree (whose operand is then `saved`:
// acc = saved op acc).
struct FastOp {
  // call: a built-in's 64-bit form (node) on its arguments, the last in the accumulator and
  // the others saved before it.
  enum Code : std::uint8_t { load, add, subtract, multiply, divide, negate, push, call };
  enum Source : std::uint8_t { constant, variable, saved };
  Code code = load;
  Source source = constant;
  std::uint8_t places = 0;     // constant
  std::int32_t node = -1;      // variable: its node (name and slot)
  std::int64_t value = 0;      // constant: value × 10^places
};

// A number variable's value (node n names it) when it is a plain scaled number in 64 bits.
bool read_fast_number(VariableArea& area, const Node& n, std::int64_t& value, int& places);

// Appends the code of numeric node i to out; false (out unchanged) when some part of it
// has no 64-bit form (a constant beyond 64 bits) or the stack would be too deep.
bool compile_fast(const Tree& tree, int node, std::vector<FastOp>& out);

// Runs code [begin, end) into value × 10^-places; divisions compute at least min_places.
// False: take the exact path.
bool run_fast(const Tree& tree, const FastOp* begin, const FastOp* end, int min_places, std::int64_t& value,
              int& places);

}  // namespace telun::lang
