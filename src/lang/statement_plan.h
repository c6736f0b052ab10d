// statement_plan.h — planned statements: after a stored statement has run once through its
// handler, a family may give it a step that does the same for its common forms (a number
// assignment or condition that runs in 64 bits, a loop word) without reading the statement
// again. The statement loop then runs chains of steps from line to line and hands a
// statement back to its handler whenever a step gives up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/expr_value.h"

namespace telun::lang {

class Interpreter;
struct Statement;
struct StatementMemo;
enum class Outcome;

// What a step did.
enum class StepEnd : std::uint8_t {
  next,       // the statement ended at end: the one after `;` runs next, else the next line
  rest,       // the rest of the line from rest is the next statement (a condition held)
  branch,     // the text from branch is the next statement (the .else part)
  line_done,  // the next line
  jump,       // the head of line `line` (as a jump to its start)
  give_up,    // nothing was done: the statement runs through its handler
};

struct StepResult {
  StepEnd end;
  std::size_t line = 0;  // jump
};

struct PlanStep;
// A step never raises an error and changes nothing when it gives up. index: the line's.
using StepFn = StepResult (*)(Interpreter&, const PlanStep&, std::size_t index);

struct PlanStep {
  StepFn run = nullptr;        // null: not planned
  bool tried = false;          // its family has looked at it
  bool semicolon = false;      // next: a `;` is at end
  std::uint32_t end = 0;       // next: where the statement ends (blanks after it passed over)
  std::uint32_t rest = 0;      // conditions: where the text after the condition starts
  std::uint32_t branch = 0;    // .if: where the text after " .else" starts (0: none)
  const Prepared* prepared = nullptr;  // the statement's parsed expression
  QuickForm quick;                     // its two-operand form, when it has one
  StatementMemo* memo = nullptr;       // what its handler learnt about its text
  // The statement loop's memory of the steps that followed: the later statement of the
  // line (after `;` or at rest), the .else part, and the next line's head with its index.
  PlanStep* follow_here = nullptr;
  PlanStep* follow_branch = nullptr;
  PlanStep* follow_line = nullptr;
  std::uint32_t follow_index = 0;
};

// A family's planner: called once after the statement ran through its handler with the
// outcome o (st.pos where the handler left it); fills step.run when the statement has a step.
using Planner = void (*)(Interpreter&, const Statement& st, Outcome o, PlanStep& step);

void set_planner(int cls, int code, Planner planner);
Planner planner_of(int cls, int code);

// For planners: the statement ended where st.pos is (end and semicolon).
void plan_end_at(const Statement& st, PlanStep& step);

}  // namespace telun::lang
