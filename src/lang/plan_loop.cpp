// plan_loop.cpp — the statement loop's short way: chains of planned steps run from line to
// line while each statement met has a step; the loop's state is then left where the
// statement loop takes over.
#include "lang/interpreter.h"
#include "lang/options.h"

namespace telun::lang {
namespace {

constexpr std::size_t kHead = std::string_view::npos;

// The planned step of a later statement met at text position from (as the statement loop
// finds it: the first kept statement met there last time).
inline PlanStep* later_step(RunLine& line, std::size_t from) {
  for (auto& c : line.statements)
    if (c.from == from) return c.step.run ? &c.step : nullptr;
  return nullptr;
}

inline bool runs_planned(const RunLine& line) { return line.head_plain && line.head_step.run; }

}  // namespace

void Interpreter::run_planned(PlanStep* step, std::size_t from) {
  Program& p = program();
  const std::size_t count = p.line_count();
  std::size_t index = cur_index_;
  RunLine* line = cur_line_;
  for (;;) {
    const StepResult r = step->run(*this, *step, index);
    PlanStep** follow;
    // Tests in the order of how often each outcome comes (one indirect branch per step).
    if (r.end == StepEnd::next) {
      if (!step->semicolon) goto next_line;
      from = step->end + 1;
      follow = &step->follow_here;
    } else if (r.end == StepEnd::rest) {
      from = step->rest;
      follow = &step->follow_here;
    } else if (r.end == StepEnd::jump) {
      // Steps only go forwards but for jumps, so a chain that runs for ever jumps: the
      // break key and the time limit are looked at after every so many jumps.
      if (--ticks_left_ == 0) {
        ticks_left_ = kStatementsBetweenChecks;
        check_limits();
        if (run_ended) {
          jump_to({r.line, 0});
          return;
        }
      }
      if (r.line >= count || !runs_planned(p.line(r.line))) {
        jump_to({r.line, 0});
        return;
      }
      index = r.line;
      line = &p.line(index);
      step = &line->head_step;
      from = kHead;
      continue;
    } else if (r.end == StepEnd::line_done) {
      goto next_line;
    } else if (r.end == StepEnd::branch) {
      from = step->branch;
      follow = &step->follow_branch;
    } else {
      skip_plan_ = true;
      goto leave;
    }
    // A later statement of the line.
    if (from >= line->line.args.size()) goto next_line;
    if (!*follow && !(*follow = later_step(*line, from))) goto leave;
    step = *follow;
    continue;
  next_line: {
    // As fetching lines does: skipped lines passed over; one that is joined, may be
    // substituted or is traced goes back to the statement loop.
    if (run_options().on[opt_trace]) {
      level().next_line = index + 1;
      exhausted_ = true;
      return;
    }
    if (!step->follow_line) {
      std::size_t next = index + 1;
      while (next < count && (p.line(next).marks & mark_skipped)) ++next;
      if (next >= count || (p.line(next).marks & (mark_continues | mark_apostrophe)) || !runs_planned(p.line(next))) {
        level().next_line = next;
        exhausted_ = true;
        return;
      }
      step->follow_line = &p.line(next).head_step;
      step->follow_index = static_cast<std::uint32_t>(next);
    }
    index = step->follow_index;
    line = &p.line(index);
    step = step->follow_line;
    from = kHead;
    continue;
  }
  }
leave:
  // The statement loop goes on at step's statement.
  load_line(index, *line);
  level().next_line = index + 1;
  if (from != kHead) {
    at_head_ = false;
    pos_ = from;
  }
}

}  // namespace telun::lang
