// statement_plan.h — planned statements: after a stored statement has run once through its
// handler, a family may give it a step that does the same for its common forms (a number
// assignment or condition that runs in 64 bits, a loop word) without reading the statement
// again, or that runs the command itself. The statement loop then runs chains of steps from
// line to line and hands a statement back to its handler whenever a step gives up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/value/expr_value.h"

namespace telun::lang {

class Interpreter;
struct RunLine;
struct Statement;
struct StatementMemo;
enum class Outcome;
// The function that runs one statement of a class and code.
using Handler = Outcome (*)(Interpreter&, Statement&);

struct PlanStep;
// A step runs its statement and returns the step to run next, found through the
// Interpreter's step_* helpers (lang/plan_flow.h), or null when the statement loop takes
// over (the helper has then left the loop's state there). A step's short form raises no
// error and changes nothing unless it fits; otherwise the step runs its command through
// step_command, which first puts the loop's state at the statement, so that an error is
// reported and trapped there.
using StepFn = PlanStep* (*)(Interpreter&, PlanStep&);

inline constexpr std::uint32_t kHeadStep = UINT32_MAX;

struct PlanStep {
  StepFn run = nullptr;        // null: not planned
  bool tried = false;          // its family has looked at it
  bool semicolon = false;      // a `;` is at end, with more of the line after it
  bool rest_ends_line = false; // conditions: nothing is after the condition
  std::uint32_t end = 0;       // where the statement ends (blanks after it passed over)
  std::uint32_t rest = 0;      // conditions: where the text after the condition starts
  std::uint32_t branch = 0;    // .if: where the text after " .else" starts (0: none)
  // Where the statement is: its line, and where the statement loop meets it on the line
  // (kHeadStep: it is the line's first statement).
  std::uint32_t index = 0;
  std::uint32_t from = kHeadStep;
  RunLine* line = nullptr;
  // The statement as the statement loop hands it to its command.
  Handler handler = nullptr;
  std::uint8_t cls = 0, code = 0;
  std::uint32_t start = 0, args = 0;
  Prepared* prepared = nullptr;        // the statement's parsed expression
  QuickForm quick;                     // its two-operand form, when it has one
  StatementMemo* memo = nullptr;       // what its handler learnt about its text
  // The steps met after this one last time: the later statement of the line (after `;` or
  // at rest), the .else part, the next line's head, and the head of the line jumped to.
  PlanStep* follow_here = nullptr;
  PlanStep* follow_branch = nullptr;
  PlanStep* follow_line = nullptr;
  PlanStep* follow_jump = nullptr;
  std::size_t jump_line = 0;           // the line of follow_jump
};

// A family's planner: called once after the statement ran through its handler with the
// outcome o (st.pos where the handler left it); fills step.run when the statement has a step.
using Planner = void (*)(Interpreter&, const Statement& st, Outcome o, PlanStep& step);

// The planner of a class and code (families register it with their statements).
Planner planner_of(int cls, int code);

// For planners: the statement ended where st.pos is (end and semicolon).
void plan_end_at(const Statement& st, PlanStep& step);

// The planner of commands that go on with the next statement or the next line and leave the
// statement loop alone (no jumps, no programs started or ended): their step runs the command
// itself, at the loop's state of its statement, so that an error is reported and trapped
// there as usual. Any other outcome is handed to the statement loop.
void plan_command(Interpreter& in, const Statement& st, Outcome o, PlanStep& step);

}  // namespace telun::lang
