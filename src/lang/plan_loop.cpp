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
    if (--ticks_left_ == 0) {
      ticks_left_ = kStatementsBetweenChecks;
      check_limits();
      if (run_ended) break;
    }
    std::size_t at = 0;
    switch (step->run(*this, *step, index, at)) {
      case StepEnd::give_up:
        skip_plan_ = true;
        goto leave;
      case StepEnd::next:
        if (!step->semicolon) goto next_line;
        at = step->end + 1;
        [[fallthrough]];
      case StepEnd::go_on:
        if (at >= line->line.args.size()) goto next_line;
        from = at;
        if (!(step = later_step(*line, from))) goto leave;
        continue;
      case StepEnd::line_done:
        goto next_line;
      case StepEnd::jump:
        if (at >= count || !runs_planned(p.line(at))) {
          jump_to({at, 0});
          return;
        }
        index = at;
        line = &p.line(at);
        step = &line->head_step;
        from = kHead;
        continue;
    }
  next_line: {
    // As fetching lines does: skipped lines passed over; one that is joined, may be
    // substituted or is traced goes back to the statement loop.
    std::size_t next = index + 1;
    while (next < count && (p.line(next).marks & mark_skipped)) ++next;
    if (next >= count || (p.line(next).marks & (mark_continues | mark_apostrophe)) || run_options().on[opt_trace] ||
        !runs_planned(p.line(next))) {
      level().next_line = next;
      exhausted_ = true;
      return;
    }
    index = next;
    line = &p.line(next);
    step = &line->head_step;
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
