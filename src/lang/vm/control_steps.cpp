// control_steps.cpp — the kept steps of control flow: the .if family with statements after
// the condition, .do/.rep and .end_do, each doing what its command does when its condition
// runs in 64 bits.
#include "lang/vm/control_flow.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/plan_flow.h"

namespace telun::lang {
namespace {

// A planned .if: a tail of statements on the line (no block), the condition run in 64 bits.
template <bool Invert>
PlanStep* step_if(Interpreter& in, PlanStep& step) {
  bool holds;
  if (!run_quick_condition(step.quick, in.vars, holds) && !run_fast_condition(*step.prepared, holds))
    return in.step_command(step);
  if (holds != Invert) return in.step_rest(step);
  return step.branch ? in.step_branch(step) : in.step_line_done(step);
}

// The condition's place in the text, once read_condition kept it; false: no planned form.
bool plan_condition(const Statement& st, PlanStep& step) {
  const StatementMemo* m = st.memo;
  if (!m || !m->cond_known || !*st.prepared) return false;
  step.rest = static_cast<std::uint32_t>(m->cond_open + prepared_length(*st.prepared));
  step.rest_ends_line = step.rest >= st.text.size();
  quick_form_of(*st.prepared, step.quick);
  return true;
}

template <bool Invert>
void plan_if(Interpreter&, const Statement& st, Outcome, PlanStep& step) {
  const StatementMemo* m = st.memo;
  if (!plan_condition(st, step) || !m->known || m->end != step.rest) return;
  if (m->shape & (tail_empty | tail_block_here)) return;
  step.branch = m->branch;
  step.run = step_if<Invert>;
}

// A new entry on the loop stack for a planned .do; false when the stack is full.
__attribute__((noinline)) bool open_loop(Interpreter& in, std::size_t index, int number) {
  if (in.loops.size() >= kMaxLoops) return false;
  in.loops.push_back({index, number, false});
  return true;
}

// A planned .do: what stmt_do does when its condition runs in 64 bits and the line after
// its .end_do is known.
PlanStep* step_do(Interpreter& in, PlanStep& step) {
  bool holds;
  if (!run_quick_condition(step.quick, in.vars, holds) && !run_fast_condition(*step.prepared, holds))
    return in.step_command(step);
  const std::size_t index = step.index;
  RunLine& line = *step.line;
  if (!holds && line.match < 0) return in.step_command(step);
  const bool again = !in.loops.empty() && in.loops.back().returning && in.loops.back().line == index &&
                     in.loops.size() > in.level().loop_base;
  if (again) in.loops.back().returning = false;
  else if (!open_loop(in, index, line.number)) return in.step_command(step);
  if (holds) return in.step_rest(step);
  in.loops.pop_back();
  return in.step_jump(step, static_cast<std::size_t>(line.match));
}

void plan_do(Interpreter&, const Statement& st, Outcome, PlanStep& step) {
  if (plan_condition(st, step)) step.run = step_do;
}

PlanStep* step_end_do(Interpreter& in, PlanStep& step) {
  if (loop_depth(in) == 0) return in.step_command(step);
  LoopEntry& top = in.loops.back();
  top.returning = true;
  return in.step_jump(step, top.line);
}

void plan_end_do(Interpreter&, const Statement&, Outcome, PlanStep& step) { step.run = step_end_do; }

// A kept .goto: where its label led last time in the same label scope. A jump into the
// middle of a line is made here and the statement loop goes on there.
PlanStep* step_goto(Interpreter& in, PlanStep& step) {
  const StatementMemo& m = *step.memo;
  if (run_options().on[opt_trace] || m.jump_scope != label_scope(in)) return in.step_command(step);
  if (m.jump_column == 0) return in.step_jump(step, m.jump_line);
  in.jump_to({m.jump_line, m.jump_column});
  return nullptr;
}

void plan_goto(Interpreter&, const Statement& st, Outcome o, PlanStep& step) {
  if (o == Outcome::jump && st.memo && st.memo->jump_scope != UINT32_MAX) step.run = step_goto;
}

}  // namespace

void plan_if_holds(Interpreter& in, const Statement& st, Outcome o, PlanStep& step) { plan_if<false>(in, st, o, step); }
void plan_if_fails(Interpreter& in, const Statement& st, Outcome o, PlanStep& step) { plan_if<true>(in, st, o, step); }
void plan_loop(Interpreter& in, const Statement& st, Outcome o, PlanStep& step) { plan_do(in, st, o, step); }
void plan_loop_end(Interpreter& in, const Statement& st, Outcome o, PlanStep& step) { plan_end_do(in, st, o, step); }
void plan_jump(Interpreter& in, const Statement& st, Outcome o, PlanStep& step) { plan_goto(in, st, o, step); }

}  // namespace telun::lang
