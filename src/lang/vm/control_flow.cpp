// control_flow.cpp — .if and blocks, .do loops, .goto/.gosub/.call and their returns,
// .exit/.chain and .onerr.
#include "lang/vm/control_flow.h"

#include <cstdio>

#include "lang/value/conditions.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/compile/keyword_ids.h"
#include "lang/compile/keywords.h"
#include "lang/vm/options.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// The first statement of a program line: its class and code and where its arguments start.
struct LineHead {
  std::uint8_t cls = 0, code = 0;
  std::string_view text;
  std::size_t args = 0;
};

LineHead head_of(Interpreter& in, std::size_t index) {
  LineHead h;
  const RunLine& rl = in.program().line(index);
  h.text = rl.line.args;
  if (!rl.command()) return h;
  h.cls = rl.line.cls;
  h.code = rl.line.code;
  return h;
}

// Block words of one line: a leading close (`}` or .end) and a trailing open (`{` or .begin).
void block_marks(Interpreter& in, std::size_t index, bool& closes, bool& opens) {
  const LineHead h = head_of(in, index);
  const std::string_view t = rest_trimmed(h.text, 0);
  closes = is_command(h, Kw::end) || (in_class(h, KeywordClass::plain) && !t.empty() && t.front() == '}');
  opens = is_command(h, Kw::begin) || (!t.empty() && t.back() == '{') ||
          (t.size() > 6 && lower_copy(t.substr(t.size() - 6)) == ".begin" && blank(t[t.size() - 7]));
}

// From a block opener line, the index of the line that closes it (error 171 at the end).
std::size_t block_end(Interpreter& in, std::size_t open_line) {
  int depth = 1;
  for (std::size_t i = open_line + 1; in.program().has_line(i); ++i) {
    bool closes, opens;
    block_marks(in, i, closes, opens);
    if (closes && --depth == 0) return i;
    if (opens) ++depth;
  }
  raise_error(kErrBlockEof);
}

// The line after the .end_do that matches the .do on line do_line (error 287 at the end).
std::size_t after_end_do(Interpreter& in, std::size_t do_line) {
  RunLine& dl = in.program().line(do_line);
  if (dl.match >= 0) return static_cast<std::size_t>(dl.match);
  int depth = 1;
  for (std::size_t i = do_line + 1; in.program().has_line(i); ++i) {
    const LineHead h = head_of(in, i);
    if (is_command(h, Kw::do_) || is_command(h, Kw::rep)) ++depth;
    else if (is_command(h, Kw::end_do) && --depth == 0) {
      dl.match = static_cast<std::int32_t>(i + 1);
      return i + 1;
    }
  }
  raise_error(kErrDoEof);
}

// The condition read from its text (first run, or a statement not kept with its line).
__attribute__((noinline)) bool read_condition_text(Statement& st) {
  StatementMemo* const m = st.memo;
  std::size_t pos = st.pos;
  skip_blanks(st.text, pos);
  if (pos >= st.text.size() || st.text[pos] != '(') raise_error(kErrNoParen);
  ++pos;
  const std::size_t open = pos;
  bool holds;
  try {
    if (st.prepared) {
      if (!*st.prepared) *st.prepared = prepare_condition(st.text, pos, true);
      holds = eval_condition(*st.prepared, pos);
    } else {
      holds = eval_condition(st.text, pos, true);
    }
  } catch (const RunError& e) {
    if (e.number == kErrParenthesis) raise_error(kErrCloseParen);
    throw;
  }
  // The evaluator leaves pos after the closing parenthesis.
  if (pos < st.text.size() && (st.text[pos] == '=' || st.text[pos] == '!')) raise_error(kErrAfterParen);
  if (m && st.prepared) {
    m->cond_start = static_cast<std::uint32_t>(st.pos);
    m->cond_open = static_cast<std::uint32_t>(open);
    m->cond_known = true;
  }
  st.pos = pos;
  return holds;
}

// The condition in parentheses at st.pos: pos is left after the `)`.
inline bool read_condition(Statement& st) {
  StatementMemo* const m = st.memo;
  // A memo comes with its prepared parse: the same stored text as last time, whose checks
  // around the condition held then.
  if (!m || !m->cond_known || m->cond_start != st.pos) return read_condition_text(st);
  std::size_t pos = m->cond_open;
  try {
    const bool holds = eval_condition(*st.prepared, pos);
    st.pos = pos;
    return holds;
  } catch (const RunError& e) {
    if (e.number == kErrParenthesis) raise_error(kErrCloseParen);
    throw;
  }
}

bool opens_block_here(std::string_view rest) {
  return rest == "{" || (rest.size() == 6 && find_folded(rest, ".begin") == 0);
}

// After a skipped block that ended on close_line: an .else there or on the next line runs.
Outcome after_skipped_block(Interpreter& in, std::size_t close_line) {
  const LineHead h = head_of(in, close_line);
  std::string_view t = h.text;
  std::size_t p = 0;
  skip_blanks(t, p);
  if (in_class(h, KeywordClass::plain) && p < t.size() && t[p] == '}') ++p;
  skip_blanks(t, p);
  if (is_command(h, Kw::end)) p = t.size();  // ".end" ends its line
  if (find_folded(t.substr(p, 5), ".else") == 0) {
    in.jump_to({close_line, p + 5});
    return Outcome::jump;
  }
  const std::size_t next = close_line + 1;
  if (in.program().has_line(next)) {
    const LineHead e = head_of(in, next);
    if (is_command(e, Kw::else_)) {
      in.jump_to({next, 0}, true);
      // The .else is the line's first statement: run what follows it.
      in.skip_head();
      return Outcome::jump;
    }
  }
  in.jump_to({next, 0});
  return Outcome::jump;
}

// What follows a condition on its line: nothing, a block opener, or statements with an
// optional " .else" part.
struct ConditionTail {
  bool empty = false;
  bool block_here = false;
  std::size_t branch = 0;   // where the text after " .else" starts (0: none)
};


ConditionTail condition_tail(const Statement& st) {
  StatementMemo* m = st.memo;
  if (m && m->known && m->end == st.pos) return {(m->shape & tail_empty) != 0, (m->shape & tail_block_here) != 0, m->branch};
  ConditionTail tail;
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  tail.empty = rest.empty();
  tail.block_here = opens_block_here(rest);
  const std::size_t e = find_folded(st.text, " .else", st.pos);
  if (e != std::string_view::npos && (e + 6 >= st.text.size() || blank(st.text[e + 6]))) tail.branch = e + 6;
  if (m) {
    m->known = true;
    m->end = static_cast<std::uint32_t>(st.pos);
    m->shape = static_cast<std::uint8_t>((tail.empty ? tail_empty : 0) | (tail.block_here ? tail_block_here : 0));
    m->branch = static_cast<std::uint32_t>(tail.branch);
  }
  return tail;
}

Outcome conditional(Interpreter& in, Statement& st, bool invert) {
  const bool holds = read_condition(st) != invert;
  const ConditionTail tail = condition_tail(st);
  const std::size_t cur = in.line_index();
  if (holds) {
    if (tail.empty) {
      bool closes, opens;
      if (!in.program().has_line(cur + 1)) raise_error(kErrNoBlock);
      block_marks(in, cur + 1, closes, opens);
      if (!opens) raise_error(kErrNoBlock);
      return Outcome::line_done;
    }
    return Outcome::go_on;
  }
  if (!tail.block_here) {
    if (tail.branch) {
      st.pos = tail.branch;
      return Outcome::go_on;
    }
    if (!tail.empty) return Outcome::line_done;
  }
  std::size_t open = cur;
  if (!tail.block_here) {
    bool closes, opens;
    if (!in.program().has_line(cur + 1)) raise_error(kErrNoBlock);
    block_marks(in, cur + 1, closes, opens);
    if (!opens) raise_error(kErrNoBlock);
    open = cur + 1;
  }
  return after_skipped_block(in, block_end(in, open));
}

Outcome stmt_if(Interpreter& in, Statement& st) { return conditional(in, st, false); }
Outcome stmt_ifnot(Interpreter& in, Statement& st) { return conditional(in, st, true); }
// .ifnth: .if while no background threads are active; while they are, the rest of the line
// is passed over. Not kept as a step: the threads change between runs of the line.
bool (*g_threads_active)() = nullptr;
Outcome stmt_ifnth(Interpreter& in, Statement& st) {
  if (g_threads_active && g_threads_active()) return Outcome::line_done;
  return conditional(in, st, false);
}

Outcome block_begin(Interpreter& in, Statement&) {
  ++in.level().block_depth;
  return Outcome::go_on;
}

Outcome block_end_stmt(Interpreter& in, Statement&) {
  if (in.level().block_depth <= 0) raise_error(kErrBraces);
  --in.level().block_depth;
  return Outcome::go_on;
}

// .else met while running: the branch before it was taken, so its part is skipped.
Outcome stmt_else(Interpreter& in, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (!rest.empty() && !opens_block_here(rest)) return Outcome::line_done;
  std::size_t open = in.line_index();
  if (rest.empty()) {
    open = open + 1;
    if (!in.program().has_line(open)) return Outcome::line_done;
    bool closes, opens;
    block_marks(in, open, closes, opens);
    if (!opens) return Outcome::line_done;
  }
  in.jump_to({block_end(in, open) + 1, 0});
  return Outcome::jump;
}

Outcome stmt_do(Interpreter& in, Statement& st) {
  const std::size_t cur = in.line_index();
  if (!in.loops.empty() && in.loops.back().returning && in.loops.back().line == cur &&
      in.loops.size() > in.level().loop_base) {
    in.loops.back().returning = false;
  } else {
    if (in.loops.size() >= kMaxLoops) raise_error(kErrLoopDepth);
    in.loops.push_back({cur, in.line_number(), false});
  }
  if (read_condition(st)) return Outcome::go_on;
  in.loops.pop_back();
  in.jump_to({after_end_do(in, cur), 0});
  return Outcome::jump;
}


Outcome stmt_end_do(Interpreter& in, Statement&) {
  if (loop_depth(in) == 0) raise_error(kErrEndDoNoLoop);
  LoopEntry& top = in.loops.back();
  top.returning = true;
  in.jump_to({top.line, 0});
  return Outcome::jump;
}

Outcome stmt_break(Interpreter& in, Statement& st) {
  std::int64_t n = 1;
  std::size_t p = st.pos;
  skip_blanks(st.text, p);
  if (p < st.text.size() && st.text[p] != ';') {
    const Num v = eval_number(st.text, p);
    n = static_cast<std::int64_t>(v.is_real() ? v.d : static_cast<double>(v.v / pow10(v.places)));
  }
  if (n < 1 || static_cast<std::size_t>(n) > loop_depth(in)) raise_error(kErrBreakCount);
  in.loops.resize(in.loops.size() - static_cast<std::size_t>(n - 1));
  const std::size_t do_line = in.loops.back().line;
  in.loops.pop_back();
  in.jump_to({after_end_do(in, do_line), 0});
  return Outcome::jump;
}

Outcome stmt_continue(Interpreter& in, Statement&) {
  if (loop_depth(in) == 0) raise_error(kErrEndDoNoLoop);
  in.loops.back().returning = true;
  in.jump_to({in.loops.back().line, 0});
  return Outcome::jump;
}

// A label name after .goto / .gosub / .call: up to a blank, `(`, `;` or `,`.
std::string read_label_name(Statement& st) {
  skip_blanks(st.text, st.pos);
  std::size_t p = st.pos;
  if (p < st.text.size() && st.text[p] == '.') ++p;
  const std::size_t start = p;
  while (p < st.text.size() && !blank(st.text[p]) && st.text[p] != '(' && st.text[p] != ';' && st.text[p] != ',' &&
         st.text[p] != ':')
    p += os::wide_group_at(st.text, p) ? os::kWideGroupSize : 1;
  p = std::min(p, st.text.size());
  std::string name = lower_copy(st.text.substr(start, p - start));
  if (p < st.text.size() && st.text[p] == ':') ++p;
  st.pos = p;
  return name;
}

void trace_label(Interpreter& in, std::string_view name) {
  if (run_options().is(opt_trace) && trace_hooks().line)
    trace_hooks().line(in.program().name(), in.line_number(), std::string(name) + ":/LABEL");
}

Position target_of(Interpreter& in, std::string_view name) {
  Position at;
  if (name.empty()) raise_error(kErrUnknownLabel);  // a jump without a label
  if (!find_label(in, name, at)) raise_error(kErrUnknownLabel, std::string(name));
  trace_label(in, name);
  return at;
}

// The 24-bit target of a resolved compiled jump (classes 28, 29, 30).
Position resolved_target(Interpreter& in, Statement&) {
  const std::uint32_t offset = in.program().line(in.line_index()).line.target;
  Position at;
  if (!in.program().locate_offset(offset, at.line, at.column)) {
    std::string name;
    for (const auto& e : in.program().labels().entries)
      if (e.offset == offset && !e.name.empty()) name = e.name;
    raise_error(kErrUnknownLabel, name);
  }
  return at;
}

void push_gosub(Interpreter& in, const Statement& st) {
  if (in.calls.size() >= kMaxCalls) raise_error(kErrCallDepth);
  CallFrame f;
  f.level = static_cast<std::size_t>(in.level_number());
  f.ret = {in.line_index(), st.pos};
  f.line_number = in.line_number();
  f.loop_top = in.loops.size();
  f.block_depth = in.level().block_depth;
  if (!in.calls.empty() && in.calls.back().level == f.level) f.body_start = in.calls.back().body_start;
  in.calls.push_back(f);
}

// Keeps where a jump led, for its kept step.
void remember_jump(Interpreter& in, const Statement& st, Position at) {
  if (!st.memo) return;
  st.memo->jump_scope = label_scope(in);
  st.memo->jump_line = static_cast<std::uint32_t>(at.line);
  st.memo->jump_column = static_cast<std::uint32_t>(at.column);
}

Outcome stmt_goto(Interpreter& in, Statement& st) {
  const std::string name = read_label_name(st);
  const Position at = target_of(in, name);
  remember_jump(in, st, at);
  in.jump_to(at);
  return Outcome::jump;
}

Outcome stmt_gosub(Interpreter& in, Statement& st) {
  const std::string name = read_label_name(st);
  const Position at = target_of(in, name);
  push_gosub(in, st);
  in.jump_to(at);
  return Outcome::jump;
}

Outcome resolved_goto(Interpreter& in, Statement& st) {
  const Position at = resolved_target(in, st);
  remember_jump(in, st, at);
  in.jump_to(at);
  return Outcome::jump;
}

Outcome resolved_gosub(Interpreter& in, Statement& st) {
  const Position at = resolved_target(in, st);
  push_gosub(in, st);
  in.jump_to(at);
  return Outcome::jump;
}

// Call arguments `(a, b, ...)` at st.pos, evaluated in the caller's scope.
std::vector<Value> read_arguments(Statement& st) {
  std::vector<Value> args;
  skip_blanks(st.text, st.pos);
  if (st.pos >= st.text.size() || st.text[st.pos] != '(') return args;
  ++st.pos;
  for (;;) {
    skip_blanks(st.text, st.pos);
    if (st.pos >= st.text.size()) raise_error(kErrCloseParen);
    if (st.text[st.pos] == ')') {
      ++st.pos;
      return args;
    }
    args.push_back(eval_value(st.text, st.pos, stop_at_paren));
    skip_blanks(st.text, st.pos);
    if (st.pos < st.text.size() && st.text[st.pos] == ',') ++st.pos;
    else if (st.pos >= st.text.size() || st.text[st.pos] != ')') raise_error(kErrCloseParen);
  }
}

Outcome stmt_call(Interpreter& in, Statement& st) {
  const std::string name = read_label_name(st);
  std::vector<Value> args = read_arguments(st);
  enter_subroutine(in, name, std::move(args), false, {in.line_index(), st.pos});
  return Outcome::jump;
}

Outcome resolved_call(Interpreter& in, Statement& st) {
  const Position at = resolved_target(in, st);
  std::vector<Value> args = read_arguments(st);
  // The target is the header's parameter list; its label names the subroutine.
  std::string name;
  const std::uint32_t target = in.program().line(in.line_index()).line.target;
  for (const auto& e : in.program().labels().entries)
    if ((e.flags & kLabelHeader) && e.offset == target) name = e.name;
  (void)at;
  if (name.empty()) raise_error(kErrNotHeader);
  enter_subroutine(in, name, std::move(args), false, {in.line_index(), st.pos});
  return Outcome::jump;
}

// Leaves the innermost call frame (and gosub frames above it) of the current level.
Outcome leave_frame(Interpreter& in, bool call_only, std::optional<Value> value, bool value_given) {
  const std::size_t lv = static_cast<std::size_t>(in.level_number());
  if (in.calls.empty() || in.calls.back().level != lv) raise_error(call_only ? kErrEndCallNoFrame : kErrReturnNoFrame);
  if (call_only) {
    bool found = false;
    for (auto it = in.calls.rbegin(); it != in.calls.rend() && it->level == lv; ++it)
      if (it->is_call) found = true;
    if (!found) raise_error(kErrEndCallNoFrame);
    while (!in.calls.back().is_call) in.calls.pop_back();
  }
  CallFrame f = in.calls.back();
  if (value_given && !f.wants_value) raise_error(kErrNoValueWanted);
  in.calls.pop_back();
  if (f.is_call) variables().close_level();
  in.loops.resize(std::min(in.loops.size(), f.loop_top));
  in.level().block_depth = f.block_depth;
  if (f.wants_value) {
    in.pending_result = std::move(value);
    return Outcome::leave;
  }
  in.jump_to(f.ret, true);
  return Outcome::jump;
}

Outcome stmt_return(Interpreter& in, Statement& st) {
  skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && st.text[st.pos] == '(') {
    if (in.calls.empty() || !in.calls.back().wants_value) {
      if (in.calls.empty()) raise_error(kErrReturnNoFrame);
      raise_error(kErrNoValueWanted);
    }
    ++st.pos;
    Value v;
    if (st.prepared) {
      if (!*st.prepared) *st.prepared = prepare_value(st.text, st.pos, stop_at_paren);
      v = eval_value(*st.prepared, st.pos);
    } else {
      v = eval_value(st.text, st.pos, stop_at_paren);
    }
    return leave_frame(in, false, std::move(v), true);
  }
  return leave_frame(in, false, std::nullopt, false);
}

Outcome stmt_end_call(Interpreter& in, Statement&) { return leave_frame(in, true, std::nullopt, false); }

// A subroutine header met in sequence: its body runs only when called.
Outcome subroutine_header(Interpreter& in, Statement&) {
  for (std::size_t i = in.line_index() + 1; in.program().has_line(i); ++i) {
    const LineHead h = head_of(in, i);
    if (is_command(h, Kw::end_call)) {
      in.jump_to({i + 1, 0});
      return Outcome::jump;
    }
  }
  in.jump_to({kPastEnd, 0});
  return Outcome::jump;
}

Outcome stmt_exit(Interpreter&, Statement&) { return Outcome::end_program; }

Outcome stmt_chain(Interpreter& in, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  const std::size_t space = rest.find(' ');
  in.chain_program(rest.substr(0, space), space == std::string_view::npos ? std::string_view() : rest_trimmed(rest, space));
  return Outcome::jump;
}

Outcome stmt_onerr(Interpreter& in, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  st.pos = st.text.size();
  if (rest.empty()) {
    in.trap = {};
  } else if (rest == "#") {
    in.trap = {ErrorTrap::Kind::next_line, {}, in.calls.size(), in.loop_nesting()};
    variables().store_logical("error", false);
  } else {
    std::string name = lower_copy(rest);
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    if (!name.empty() && name.back() == ':') name.pop_back();
    in.trap = {ErrorTrap::Kind::label, name, in.calls.size(), in.loop_nesting()};
  }
  return Outcome::line_done;
}

std::string read_variable(Statement& st) {
  skip_blanks(st.text, st.pos);
  return read_variable_name(st.text, st.pos);
}

Outcome defined_test(Interpreter&, Statement& st, bool want) {
  const std::string name = read_variable(st);
  return variables().find(name).found == want ? Outcome::go_on : Outcome::line_done;
}

Outcome logical_test(Interpreter&, Statement& st, bool want) {
  const std::string name = read_variable(st);
  VariableArea& area = variables();
  const Lookup l = area.find(name);
  if (!l.found || l.type != VarType::logical) raise_error(kErrNoSuchVariable, name);
  const unsigned char v = area.data()[l.value];
  if (v != 'y' && v != 'n') raise_error(kErrNoSuchVariable, name);
  return (v == 'y') == want ? Outcome::go_on : Outcome::line_done;
}

Outcome stmt_ifdf(Interpreter& in, Statement& st) { return defined_test(in, st, true); }
Outcome stmt_ifndf(Interpreter& in, Statement& st) { return defined_test(in, st, false); }
Outcome stmt_ift(Interpreter& in, Statement& st) { return logical_test(in, st, true); }
Outcome stmt_iff(Interpreter& in, Statement& st) { return logical_test(in, st, false); }

}  // namespace

std::uint32_t label_scope(Interpreter& in) {
  const std::size_t lv = static_cast<std::size_t>(in.level_number());
  const bool in_call = !in.calls.empty() && in.calls.back().level == lv && in.calls.back().body_start > 0;
  return in_call ? static_cast<std::uint32_t>(in.calls.back().body_start) : 0;
}

void set_threads_active_test(bool (*active)()) { g_threads_active = active; }

bool find_label(Interpreter& in, std::string_view name, Position& at) {
  if (name.empty()) return false;  // lines without a label carry the empty name
  Program& p = in.program();
  const bool in_call = label_scope(in) != 0;
  const std::size_t cur = in.line_index();
  if (p.compiled()) {
    // As the source scan finds it: the next label of the name after the current line.
    const LabelTable& labels = p.labels();
    int header = -1;
    if (in_call) {
      header = labels.subroutine_at(p.line(in.calls.back().body_start).offset + 2);
      if (cur >= p.line_count() || labels.subroutine_at(p.line(cur).offset) != header) header = -1;
    }
    const std::uint32_t after = cur < p.line_count() ? p.line(cur).offset : 0;
    const int i = labels.find(name, header, after);
    if (i < 0) return false;
    return p.locate_offset(labels.entries[static_cast<std::size_t>(i)].offset, at.line, at.column);
  }
  // Source: scan after the current line to the end (or the subroutine's .end_call), then
  // from the start (or the subroutine's header) back to the current line. Outside a call
  // only global labels count; inside one, its own labels come first, then the global ones.
  // The lines are read only as far as the scan goes.
  std::size_t first = 0, last = kPastEnd;
  bool in_body = false;
  if (in_call) {
    first = in.calls.back().body_start;
    for (std::size_t i = first + 1; p.has_line(i); ++i)
      if (is_command(head_of(in, i), Kw::end_call)) {
        last = i + 1;
        break;
      }
    // A jump outside the subroutine's body finds what it finds outside any (as the compiler
    // resolves it): its labels count only for lines of the body.
    in_body = cur >= first && cur < last;
    if (!in_body) first = 0, last = kPastEnd;
  }
  auto test = [&](std::size_t i, bool local_ok) {
    const RunLine& rl = p.line(i);
    if (rl.label != name || (rl.local && !local_ok)) return false;
    at = {i, 0};
    return true;
  };
  for (std::size_t i = cur + 1; i < last && p.has_line(i); ++i)
    if (test(i, in_body)) return true;
  for (std::size_t i = first; i <= cur && i < last && p.has_line(i); ++i)
    if (test(i, in_body)) return true;
  if (in_body)
    for (std::size_t i = 0; p.has_line(i); ++i)
      if (test(i, false)) return true;
  return false;
}

void enter_subroutine(Interpreter& in, std::string_view name, std::vector<Value> args, bool wants_value,
                      Position return_to) {
  Program& p = in.program();
  Position header;
  bool found = false;
  if (p.compiled()) {
    for (const auto& e : p.labels().entries)
      if ((e.flags & kLabelHeader) && e.name == name) {
        found = p.locate_offset(e.offset, header.line, header.column);
        break;
      }
    if (!found) {
      Position plain;
      if (find_label(in, name, plain)) raise_error(kErrNotHeader, std::string(name));
    }
  } else {
    // Lines once read keep their labels, so a header found from a line stays the one found
    // from there in the same scope; the terminal's lines grow after the current one.
    const std::size_t cur = in.line_index();
    RunLine* site = !p.is_terminal() && cur < p.line_count() ? &p.line(cur) : nullptr;
    const std::uint32_t scope = site ? label_scope(in) : 0;
    if (site && site->call_header != SIZE_MAX && site->call_scope == scope && site->call_name == name) {
      header = {site->call_header, 0};
      found = true;
    } else {
      found = find_label(in, name, header);
      if (found && site) {
        site->call_name = name;
        site->call_scope = scope;
        site->call_header = header.line;
      }
    }
  }
  if (!found) raise_error(wants_value ? kErrNotFunction : kErrUnknownLabel, std::string(name));
  // The header line (class 27 code 16) holds the parameter list as its arguments.
  const RunLine& hl = p.line(header.line);
  if (!(hl.command() && hl.line.cls == kSubroutineMarker && hl.line.code == kSubroutineHeaderCode))
    raise_error(kErrNotHeader, std::string(name));
  const std::string_view htext = hl.line.args;
  std::size_t pos = 0;
  skip_blanks(htext, pos);
  if (pos >= htext.size() || htext[pos] != '(') raise_error(kErrNotHeader, std::string(name));
  if (in.calls.size() >= kMaxCalls) raise_error(kErrCallDepth);

  CallFrame f;
  f.is_call = true;
  f.level = static_cast<std::size_t>(in.level_number());
  f.ret = return_to;
  f.line_number = in.line_number();
  f.loop_top = in.loops.size();
  f.block_depth = in.level().block_depth;
  f.body_start = header.line;
  f.wants_value = wants_value;
  VariableArea& area = variables();
  area.open_level();
  in.calls.push_back(f);
  in.level().block_depth = 0;
  set_system_int(sv_strlen, static_cast<std::int64_t>(args.size()));

  // Bind the header's names in order to copies of the arguments. A parameter is the
  // subroutine's own even when the caller sees a global of its name.
  const auto bind = [&](std::size_t i, std::string_view param) {
    if (i < args.size())
      area.store_local(param, args[i]);
    else
      area.store_unbound(param);
  };
  if (hl.params_kept) {
    for (std::size_t i = 0; i < hl.params.size(); ++i) bind(i, hl.params[i]);
  } else {
    std::vector<std::string> names;
    ++pos;
    skip_blanks(htext, pos);
    const bool none = pos < htext.size() && htext[pos] == ')';  // `()`; after a `,` a name must follow
    while (!none) {
      skip_blanks(htext, pos);
      if (pos >= htext.size() || !name_start(static_cast<unsigned char>(htext[pos]))) raise_error(kErrNoParamName);
      names.push_back(read_name(htext, pos));
      bind(names.size() - 1, names.back());
      skip_blanks(htext, pos);
      if (pos < htext.size() && htext[pos] == ')') break;
      if (pos >= htext.size() || htext[pos] != ',') raise_error(kErrParamList);
      ++pos;
      skip_blanks(htext, pos);
      if (pos >= htext.size()) raise_error(kErrParamList);
    }
    // Only a well-formed list is kept: a bad one raises its error on every call.
    RunLine& kept = p.line(header.line);
    kept.params = std::move(names);
    kept.params_kept = true;
  }
  if (run_options().is(opt_trace) && trace_hooks().line) {
    char depth[8];
    std::snprintf(depth, sizeof depth, "%3zu", in.calls.size());
    trace_hooks().line(p.name(), in.line_number(), os::utf8_to_internal("Vnoření: ") + depth);
  }
  in.jump_to({header.line + 1, 0});
}

std::size_t loop_depth(Interpreter& in) {
  std::size_t base = in.level().loop_base;
  if (!in.calls.empty() && in.calls.back().level == static_cast<std::size_t>(in.level_number()))
    base = std::max(base, in.calls.back().loop_top);
  return in.loops.size() > base ? in.loops.size() - base : 0;
}

namespace {

constexpr StatementEntry kStatements[] = {
    {Kw::if_, stmt_if, plan_if_holds},
    {Kw::ifnot, stmt_ifnot, plan_if_fails},
    {Kw::ifnth, stmt_ifnth},
    {Kw::ifdf, stmt_ifdf},
    {Kw::ifndf, stmt_ifndf},
    {Kw::ift, stmt_ift},
    {Kw::iff, stmt_iff},
    {Kw::begin, block_begin},
    {Kw::else_, stmt_else},
    {Kw::end, block_end_stmt},
    {Kw::do_, stmt_do, plan_loop},
    {Kw::rep, stmt_do, plan_loop},
    {Kw::end_do, stmt_end_do, plan_loop_end},
    {Kw::break_, stmt_break},
    {Kw::continue_, stmt_continue},
    {Kw::goto_, stmt_goto, plan_jump},
    {Kw::gosub, stmt_gosub},
    {Kw::call, stmt_call},
    {Kw::return_, stmt_return},
    {Kw::end_call, stmt_end_call},
    {Kw::exit, stmt_exit},
    {Kw::chain, stmt_chain},
    {Kw::onerr, stmt_onerr},
};

// Resolved jumps keep the code of their command; a subroutine header is a marker line.
constexpr ClassEntry kClasses[] = {
    {kResolvedGoto, resolved_goto, plan_jump},
    {kResolvedGosub, resolved_gosub},
    {kResolvedCall, resolved_call},
};

constexpr MarkerEntry kMarkers[] = {{kSubroutineMarker, kSubroutineHeaderCode, subroutine_header}};

}  // namespace

Tables control_flow_tables() { return {.statements = kStatements, .classes = kClasses, .markers = kMarkers}; }

}  // namespace telun::lang
