// control_flow.h — conditions, blocks, loops, jumps, subroutines and the error trap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/vm/interpreter.h"

namespace telun::lang {

// Run-time errors of control flow.
inline constexpr int kErrReturnNoFrame = 6;
inline constexpr int kErrUnknownLabel = 5;
inline constexpr int kErrCloseParen = 23;
inline constexpr int kErrNoParamName = 101;
inline constexpr int kErrNoBlock = 170;
inline constexpr int kErrBlockEof = 171;
inline constexpr int kErrNotHeader = 224;
inline constexpr int kErrParamList = 225;
inline constexpr int kErrCallDepth = 226;
inline constexpr int kErrNoParen = 231;
inline constexpr int kErrEndCallNoFrame = 235;
inline constexpr int kErrAfterParen = 268;
inline constexpr int kErrEndDoNoLoop = 286;
inline constexpr int kErrDoEof = 287;
inline constexpr int kErrLoopDepth = 289;
inline constexpr int kErrBreakCount = 290;
inline constexpr int kErrNoValueWanted = 350;
inline constexpr int kErrBraces = 435;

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

}  // namespace telun::lang
