// control_flow.h — conditions, blocks, loops, jumps, subroutines and the error trap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/vm/interpreter.h"

namespace telun::lang {

// What an .if keeps in its memo's shape about the text after its condition.
enum ConditionTailShape : std::uint8_t { tail_empty = 1, tail_block_here = 2 };

// The loops open in the current program level and call frame.
std::size_t loop_depth(Interpreter& in);

// What the labels a jump finds depend on besides its line: the subroutine whose body is
// being run at this level (its header line), or 0 outside one.
std::uint32_t label_scope(Interpreter& in);

// The planners of the kept steps (control_steps.cpp): the .if family (the rest runs when the
// condition holds, or when it fails for .ifnot), .do/.rep, .end_do, and .goto.
void plan_if_holds(Interpreter& in, const Statement& st, Outcome o, PlanStep& step);
void plan_if_fails(Interpreter& in, const Statement& st, Outcome o, PlanStep& step);
void plan_loop(Interpreter& in, const Statement& st, Outcome o, PlanStep& step);
void plan_loop_end(Interpreter& in, const Statement& st, Outcome o, PlanStep& step);
void plan_jump(Interpreter& in, const Statement& st, Outcome o, PlanStep& step);

// Finds a label of the current program as .goto does; false when there is none.
bool find_label(Interpreter& in, std::string_view name, Position& at);
// Pushes a call frame for the subroutine `name`, binds the arguments and moves to its body.
void enter_subroutine(Interpreter& in, std::string_view name, std::vector<Value> args, bool wants_value,
                      Position return_to);

// What .ifnth asks: whether background threads are active (none entered: never).
void set_threads_active_test(bool (*active)());

}  // namespace telun::lang
