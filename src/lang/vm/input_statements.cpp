// input_statements.cpp — assignments (.setn, .sets, .sett, .setf, .inc, .dec), the input
// statements (.ask, .askt, .askn, .asks, .sete, .clear $key) and .define.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "lang/value/decimal.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/interactive.h"
#include "lang/vm/options.h"
#include "lang/vm/plan_flow.h"
#include "lang/compile/program_reader.h"
#include "lang/compile/statement_text.h"
#include "lang/value/variables.h"
#include "platform/os/system_info.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

std::string variable_name(Statement& st) {
  skip_blanks(st.text, st.pos);
  return read_variable_name(st.text, st.pos);
}

// An assignment through the parse kept with the line, made on its first run.
Outcome run_assignment(Statement& st, bool string) {
  if (!st.prepared) {
    string ? assign_string(st.text, st.pos) : assign_number(st.text, st.pos);
    return Outcome::next;
  }
  if (!*st.prepared)
    *st.prepared = string ? prepare_assign_string(st.text, st.pos) : prepare_assign_number(st.text, st.pos);
  assign(*st.prepared, st.pos);
  return Outcome::next;
}

Outcome stmt_setn(Interpreter&, Statement& st) { return run_assignment(st, false); }
Outcome stmt_sets(Interpreter&, Statement& st) { return run_assignment(st, true); }

PlanStep* step_setn(Interpreter& in, PlanStep& step) {
  if (run_quick_assignment(step.quick, in.vars) || assign_fast(*step.prepared)) return in.step_next(step);
  return in.step_command(step);
}

void plan_setn(Interpreter&, const Statement& st, Outcome o, PlanStep& step) {
  if (o != Outcome::next || !*st.prepared) return;
  plan_end_at(st, step);
  quick_form_of(*st.prepared, step.quick);
  step.run = step_setn;
}

Outcome stmt_sett(Interpreter&, Statement& st) {
  variables().store_logical(variable_name(st), true);
  return Outcome::next;
}

Outcome stmt_setf(Interpreter&, Statement& st) {
  variables().store_logical(variable_name(st), false);
  return Outcome::next;
}

// The variable of .inc/.dec and the end of the statement's text, read once per kept line.
const std::string& step_target(Statement& st, int delta, std::string& scratch) {
  if (st.memo && st.memo->known) {
    st.pos = st.memo->end;
    return st.memo->name;
  }
  const std::size_t start = st.pos;
  scratch = variable_name(st);
  // An element name is computed each time, so it is not kept.
  const bool element = st.text.substr(start, st.pos - start).find('{') != std::string_view::npos;
  skip_blanks(st.text, st.pos);
  // .dec also takes the forms `name -=` and `name --`.
  if (delta < 0 && (st.text.substr(st.pos, 2) == "-=" || st.text.substr(st.pos, 2) == "--")) st.pos += 2;
  if (!st.memo || element) return scratch;
  st.memo->name = std::move(scratch);
  st.memo->end = static_cast<std::uint32_t>(st.pos);
  st.memo->known = true;
  return st.memo->name;
}

// Adds delta to a number variable; false (nothing changed) when there is none of that name.
inline bool step_variable(const std::string& name, VarSlot& slot, int delta) {
  VariableArea& area = variables();
  const Lookup l = area.find(name, slot);
  if (!l.found || l.type != VarType::number) return false;
  if (!area.step_number_at(l.value, delta)) area.set_number_at(l.value, add(area.number_at(l.value), Num::integer(delta)));
  if (area.on_store) area.on_store(name);
  return true;
}

Outcome step(Statement& st, int delta) {
  std::string scratch;
  const std::string& name = step_target(st, delta, scratch);
  VarSlot unkept;
  if (!step_variable(name, st.memo && st.memo->known ? st.memo->slot : unkept, delta)) raise_error(kErrNoSuchVariable, name);
  return Outcome::next;
}

Outcome stmt_inc(Interpreter&, Statement& st) { return step(st, 1); }
Outcome stmt_dec(Interpreter&, Statement& st) { return step(st, -1); }

template <int Delta>
PlanStep* step_planned(Interpreter& in, PlanStep& step) {
  // A number in a good slot, no watch hook: added in place, as the command adds it.
  VariableArea& area = in.vars;
  const VarSlot& slot = step.memo->slot;
  if (!area.on_store && area.number_slot_current(slot) && area.step_number_at(slot.value, Delta))
    return in.step_next(step);
  return in.step_command(step);
}

template <int Delta>
void plan_step(Interpreter&, const Statement& st, Outcome o, PlanStep& step) {
  if (o != Outcome::next || !st.memo || !st.memo->known) return;
  plan_end_at(st, step);
  step.run = step_planned<Delta>;
}

// The prompt text after the variable name; a bracketed part right after the keyword is
// passed over by .askn and .asks.
std::string prompt_after(Statement& st, bool skip_bracket, std::string& name) {
  skip_blanks(st.text, st.pos);
  if (skip_bracket && st.pos < st.text.size() && st.text[st.pos] == '[') {
    const std::size_t close = st.text.find(']', st.pos);
    st.pos = close == std::string_view::npos ? st.text.size() : close + 1;
  }
  name = variable_name(st);
  std::string prompt(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  return prompt;
}

void show_prompt(const std::string& text) {
  if (prompt_hooks().show_prompt) prompt_hooks().show_prompt(text);
}

// Reads the answer line; false when the run must end because no key can come.
bool read_answer(std::string& answer) {
  if (read_line(answer)) return true;
  answer.clear();
  return !input_closed();
}

// The number typed at .askn: digits with an optional sign and decimal point; the
// decimal-point setting's character counts as the point too (`12,5` with `,`).
bool typed_number(std::string_view typed, Num& n) {
  std::string text(typed);
  const char point = number_settings().decimal_point;
  if (point != '.') std::replace(text.begin(), text.end(), point, '.');
  std::size_t pos = 0;
  return parse_number(text, pos, n) && pos == text.size();
}

// .ask / .askt: a or y is yes, n no, an empty answer the default; anything else asks again.
Outcome ask_logical(Interpreter& in, Statement& st, bool default_yes) {
  std::string name;
  const std::string prompt = prompt_after(st, false, name);
  const std::string ending = run_options().is(opt_display) ? (default_yes ? "? [a/n]: " : "? [n/a]: ") : "";
  for (;;) {
    show_prompt(prompt + " " + ending);
    std::string answer;
    if (!read_answer(answer)) return no_more_input(in);
    const std::string_view a = rest_trimmed(answer, 0);
    const char c = a.empty() ? 0 : lower_ascii(a[0]);
    if (a.empty() || a.size() == 1) {
      if (!c) { variables().store_logical(name, default_yes); return Outcome::line_done; }
      if (c == 'a' || c == 'y') { variables().store_logical(name, true); return Outcome::line_done; }
      if (c == 'n') { variables().store_logical(name, false); return Outcome::line_done; }
    }
  }
}

Outcome stmt_ask(Interpreter& in, Statement& st) { return ask_logical(in, st, false); }
Outcome stmt_askt(Interpreter& in, Statement& st) { return ask_logical(in, st, true); }

Outcome stmt_askn(Interpreter& in, Statement& st) {
  std::string name;
  const std::string prompt = prompt_after(st, true, name);
  for (;;) {
    show_prompt(prompt + " " + (run_options().is(opt_display) ? "? [d]: " : ""));
    std::string answer;
    if (!read_answer(answer)) return no_more_input(in);
    const std::string_view a = rest_trimmed(answer, 0);
    Num n;
    if (a.empty()) {
      n = Num::integer(0);
    } else if (!typed_number(a, n)) {
      show_prompt(os::utf8_to_internal("Chybné číslo: ") + std::string(a));
      continue;
    }
    variables().store_number(name, n);
    return Outcome::line_done;
  }
}

Outcome stmt_asks(Interpreter& in, Statement& st) {
  std::string name;
  const std::string prompt = prompt_after(st, true, name);
  show_prompt(prompt + " ");
  std::string answer;
  if (!read_answer(answer)) return no_more_input(in);
  variables().store_string(name, answer);
  return Outcome::line_done;
}

// .sete name = text: the environment variable named by the text.
Outcome stmt_sete(Interpreter&, Statement& st) {
  const std::string name = variable_name(st);
  skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && st.text[st.pos] == '=') ++st.pos;
  const std::string env(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  const auto v = os::environment_variable(os::internal_to_utf8(env));
  variables().store_string(name, v ? os::utf8_to_internal(*v) : std::string());
  return Outcome::line_done;
}

// .clear $key empties the keys typed ahead.
Outcome stmt_clear_key(Interpreter&, Statement&) {
  discard_typed_keys();
  return Outcome::next;
}

// .define name adds a name for the #ifdef sections; .define -name removes it.
Outcome stmt_define(Interpreter&, Statement& st) {
  std::string_view w = take_word(st.text, st.pos);
  if (w.empty()) return Outcome::next;
  if (w[0] == '-') defined_names().remove(std::string(w.substr(1)));
  else defined_names().add(std::string(w));
  return Outcome::next;
}

constexpr StatementEntry kStatements[] = {
    {Kw::setn, stmt_setn, plan_setn},
    {Kw::sets, stmt_sets, plan_command},
    {Kw::sett, stmt_sett, plan_command},
    {Kw::setf, stmt_setf, plan_command},
    {Kw::inc, stmt_inc, plan_step<1>},
    {Kw::dec, stmt_dec, plan_step<-1>},
    {Kw::ask, stmt_ask},
    {Kw::askt, stmt_askt},
    {Kw::askn, stmt_askn},
    {Kw::asks, stmt_asks},
    {Kw::sete, stmt_sete},
    {Kw::clear_dollar_key, stmt_clear_key},
    {Kw::define, stmt_define},
};

}  // namespace

// A line was asked for and no key can come any more (headless: the key script is used up;
// else the window closed): the run ends as a closed window ends it.
Outcome no_more_input(Interpreter& in) {
  std::fputs("wintelun: no more keys (the key script is used up or the window is closed): the run ends\n", stderr);
  std::fflush(stderr);
  in.run_ended = true;
  return Outcome::line_done;
}

Tables input_statement_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
