// options.cpp — .enable / .disable and the option state they switch.
#include "lang/vm/options.h"

#include <vector>

#include "lang/vm/dispatch.h"
#include "lang/compile/keywords.h"
#include "lang/compile/statement_text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

std::vector<OptionListener>& listeners() {
  static std::vector<OptionListener> l;
  return l;
}

constexpr int kErrUnknownOption = 4;

// .enable name / .disable name: the name is a class-7 word.
Outcome switch_option(Interpreter&, Statement& st, bool on) {
  skip_blanks(st.text, st.pos);
  const Keyword* kw = match_keyword(st.text.substr(st.pos), 7);
  if (!kw) raise_error(kErrUnknownOption, std::string(word_at(st.text, st.pos)));
  st.pos += kw->text.size();
  set_option(kw->code, on);
  return Outcome::next;
}

Outcome enable(Interpreter& in, Statement& st) { return switch_option(in, st, true); }
Outcome disable(Interpreter& in, Statement& st) { return switch_option(in, st, false); }
Outcome substitution_on(Interpreter&, Statement&) { set_option(opt_substitution, true); return Outcome::next; }
Outcome substitution_off(Interpreter&, Statement&) { set_option(opt_substitution, false); return Outcome::next; }
Outcome break_on(Interpreter&, Statement&) { run_options().break_enabled = true; return Outcome::next; }
Outcome break_off(Interpreter&, Statement&) { run_options().break_enabled = false; return Outcome::next; }

// The switches of class 8 that say how substitution reads a line.
template <bool RunOptions::*Switch, bool On>
Outcome substitution_rule(Interpreter&, Statement&) {
  run_options().*Switch = On;
  return Outcome::next;
}

}  // namespace

TraceHooks& trace_hooks() {
  static TraceHooks h;
  return h;
}

void add_option_listener(OptionListener listener) { listeners().push_back(std::move(listener)); }

void set_option(int code, bool on) {
  if (code <= 0 || code >= kOptionCount) return;
  run_options().on[code] = on;
  for (const auto& l : listeners()) l(code, on);
}

void register_options() {
  set_handler(6, 9, enable);
  set_handler(6, 10, disable);
  set_handler(6, 12, substitution_on);   // .es
  set_handler(6, 11, substitution_off);  // .ds
  set_handler(8, 9, substitution_rule<&RunOptions::substitute_quoted, true>);     // .estxt
  set_handler(8, 10, substitution_rule<&RunOptions::substitute_quoted, false>);   // .dstxt
  set_handler(8, 11, substitution_rule<&RunOptions::doubled_apostrophe, true>);   // .esdouble
  set_handler(8, 12, substitution_rule<&RunOptions::doubled_apostrophe, false>);  // .dsdouble
  set_handler(8, 16, substitution_rule<&RunOptions::substitute_typed, true>);     // .eitxt
  set_handler(8, 17, substitution_rule<&RunOptions::substitute_typed, false>);    // .ditxt
  set_handler(1, 2, break_on);
  set_handler(1, 3, break_off);
}

}  // namespace telun::lang
