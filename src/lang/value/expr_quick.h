// expr_quick.h — the two-operand shapes most loop conditions and counters have (`i < 100`,
// `i = i + 1`, `s = s + i`), each operand a constant or a variable, run without walking
// the tree (the runs are the evaluator's). A run gives up (the caller takes the general path) whenever the 64-bit code
// would: a value that is not a plain scaled number, places that differ, an overflow or
// floating-point mode. Internal to the evaluators.
#pragma once

#include <cstdint>

#include "lang/value/conditions.h"
#include "lang/value/expr_fast.h"
#include "lang/value/expr_value.h"

namespace telun::lang {

struct Tree;

struct QuickShape {
  QuickKind kind = quick_none;
  Compare cmp = Compare::eq;  // compare
  FastOp left, right;         // load codes of a constant or a variable (lone: left only)
};

// Finds the shape of a parsed tree (after its 64-bit code is made); none when it has another.
// The evaluator runs it first and takes the general path when the run gives up.
QuickShape quick_shape_of(const Tree& tree);

}  // namespace telun::lang
