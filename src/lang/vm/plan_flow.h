// plan_flow.h — how kept steps go on: the Interpreter's step_* helpers that a step returns
// through. Each finds the next step from what the step remembers (its follow_* fields) and
// leaves the rest to the noinline helpers of plan_loop.cpp, which look the step up, or hand
// over to the statement loop. Included by the files that define steps.
#pragma once

#include "lang/vm/interpreter.h"
#include "lang/vm/options.h"
#include "lang/vm/statement_plan.h"

namespace telun::lang {

// Whether fetching a line, or jumping to its start, prepares it (joins it with the next,
// substitutes it or traces it) rather than taking it as stored.
inline bool line_needs_preparing(const RunLine& line) {
  return (line.marks & (mark_continues | mark_apostrophe)) || run_options().on[opt_trace];
}

inline PlanStep* Interpreter::step_line_done(PlanStep& s) {
  if (s.follow_line && !run_options().on[opt_trace]) return s.follow_line;
  return step_fetch(s);
}

inline PlanStep* Interpreter::step_next(PlanStep& s) {
  if (!s.semicolon) return step_line_done(s);
  return s.follow_here ? s.follow_here : step_later(s, s.end + 1, s.follow_here);
}

inline PlanStep* Interpreter::step_rest(PlanStep& s) {
  if (s.rest_ends_line) return step_line_done(s);
  return s.follow_here ? s.follow_here : step_later(s, s.rest, s.follow_here);
}

inline PlanStep* Interpreter::step_branch(PlanStep& s) {
  return s.follow_branch ? s.follow_branch : step_later(s, s.branch, s.follow_branch);
}

inline PlanStep* Interpreter::step_jump(PlanStep& s, std::size_t line) {
  if (--ticks_left_ != 0 && s.follow_jump && s.jump_line == line && !run_options().on[opt_trace]) return s.follow_jump;
  return step_jump_far(s, line);
}

}  // namespace telun::lang
