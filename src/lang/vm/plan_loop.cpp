// plan_loop.cpp — the statement loop's short way: kept steps run one after the other, each
// returning the next, while every statement met has a step; the helpers here find steps
// not yet remembered and leave the loop's state where the statement loop takes over.
#include <utility>

#include "lang/vm/plan_flow.h"

namespace telun::lang {
namespace {

// The kept step of a later statement met at text position from, as the statement loop
// finds the statement; null when it has none.
PlanStep* later_step(RunLine& line, std::size_t from) {
  CachedStatement* c = line.kept_at(from);
  return c && c->step.run ? &c->step : nullptr;
}

bool runs_planned(const RunLine& line) { return line.head_plain && line.head_step.run; }


}  // namespace

bool Interpreter::run_planned(PlanStep* step) {
  while ((step = step->run(*this, *step))) {
  }
  return std::exchange(leave_pending_, false);
}

void plan_command(Interpreter&, const Statement& st, Outcome o, PlanStep& step) {
  if (o != Outcome::next && o != Outcome::line_done) return;
  plan_end_at(st, step);
  step.run = [](Interpreter& in, PlanStep& s) { return in.step_command(s); };
}

void Interpreter::leave_plan_at(std::size_t index, RunLine& line, std::uint32_t from) {
  load_line(index, line);
  level().next_line = index + 1;
  if (from != kHeadStep) {
    at_head_ = false;
    pos_ = from;
  }
}

__attribute__((noinline)) PlanStep* Interpreter::step_later(PlanStep& s, std::size_t from, PlanStep*& follow) {
  if (from >= s.line->line.args.size()) return step_line_done(s);
  if ((follow = later_step(*s.line, from))) return follow;
  leave_plan_at(s.index, *s.line, static_cast<std::uint32_t>(from));
  return nullptr;
}

__attribute__((noinline)) PlanStep* Interpreter::step_fetch(PlanStep& s) {
  // As fetching lines does: skipped lines passed over; one that is joined, may be
  // substituted or is traced goes back to the statement loop.
  Program& p = program();
  std::size_t next = s.index + 1;
  while (next < p.line_count() && (p.line(next).marks & mark_skipped)) ++next;
  if (next < p.line_count() && !line_needs_preparing(p.line(next)) && runs_planned(p.line(next)))
    return s.follow_line = &p.line(next).head_step;
  level().next_line = next;
  exhausted_ = true;
  return nullptr;
}

__attribute__((noinline)) PlanStep* Interpreter::step_jump_far(PlanStep& s, std::size_t line) {
  // Steps only go forwards but for jumps, so a chain that runs for ever jumps: the break
  // key and the time limit are looked at after every so many jumps.
  if (ticks_left_ == 0) {
    ticks_left_ = kStatementsBetweenChecks;
    check_limits();
  }
  Program& p = program();
  if (run_ended || line >= p.line_count() || line_needs_preparing(p.line(line)) || !runs_planned(p.line(line))) {
    jump_to({line, 0});
    return nullptr;
  }
  s.jump_line = line;
  return s.follow_jump = &p.line(line).head_step;
}

}  // namespace telun::lang
