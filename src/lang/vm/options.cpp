// options.cpp — .enable / .disable and the option state they switch.
#include "lang/vm/options.h"

#include <vector>

#include "lang/vm/dispatch.h"
#include "lang/compile/keywords.h"
#include "lang/compile/statement_text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Shared: registered at start-up before any interpreter thread runs, read-only after.
std::vector<OptionListener>& listeners() {
  static std::vector<OptionListener> l;
  return l;
}

// .enable name / .disable name: the name is a class-7 word.
Outcome switch_option(Interpreter&, Statement& st, bool on) {
  skip_blanks(st.text, st.pos);
  const Keyword* kw = match_keyword(st.text.substr(st.pos), class_number(KeywordClass::option));
  // The whole word names the option: `roundx` is no `round`.
  const std::size_t end = kw ? st.pos + kw->text.size() : st.pos;
  if (!kw || (end < st.text.size() && !blank(st.text[end]) && st.text[end] != ';' && st.text[end] != ','))
    raise_error(kErrUnknownOption, std::string(word_at(st.text, st.pos)));
  st.pos = end;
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

// Shared: filled once at start-up before any interpreter thread runs, read-only after.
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

namespace {

constexpr StatementEntry kStatements[] = {
    {Kw::enable, enable},
    {Kw::disable, disable},
    {Kw::es, substitution_on},   // .es
    {Kw::ds, substitution_off},  // .ds
    {Kw::estxt, substitution_rule<&RunOptions::substitute_quoted, true>},     // .estxt
    {Kw::dstxt, substitution_rule<&RunOptions::substitute_quoted, false>},   // .dstxt
    {Kw::esdouble, substitution_rule<&RunOptions::doubled_apostrophe, true>},   // .esdouble
    {Kw::dsdouble, substitution_rule<&RunOptions::doubled_apostrophe, false>},  // .dsdouble
    {Kw::eitxt, substitution_rule<&RunOptions::substitute_typed, true>},     // .eitxt
    {Kw::ditxt, substitution_rule<&RunOptions::substitute_typed, false>},    // .ditxt
    {Kw::enbreak, break_on},
    {Kw::nobreak, break_off},
};

}  // namespace

Tables option_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
