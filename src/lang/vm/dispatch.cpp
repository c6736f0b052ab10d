// dispatch.cpp — the class and code table of statement handlers and planners, and how the
// families' tables fill it.
#include "lang/vm/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "lang/compile/keywords.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/system_vars.h"
#include "lang/vm/builtin_services.h"
#include "lang/vm/builtins.h"
#include "lang/vm/interpreter_hooks.h"
#include "lang/vm/options.h"
#include "shell/run_error.h"

namespace telun::lang {

// Shared: filled at start-up before any interpreter thread runs, read-only after.
// Empty until a family registers: an empty entry is a code that no family serves.
StatementSlot g_statements[kHandlerClasses * kHandlerCodes];

namespace {

// handler_for returns this or not_a_statement when a class and code have no handler of their own,
// so its caller never gets null. has_handler recognises the two by address.
Outcome not_available(Interpreter&, Statement&) { raise_error(kErrNotAvailable); }
Outcome not_a_statement(Interpreter&, Statement&) { raise_error(kErrNotStatement); }

// Shared: written only while the families register at start-up.
std::vector<std::string>& conflicts() {
  static std::vector<std::string> list;
  return list;
}

// In a debug build the first conflict aborts the program. With NDEBUG it is kept for
// registry_conflicts and the caller goes on, so start-up continues.
void conflict(std::string what) {
#ifndef NDEBUG
  std::fprintf(stderr, "wintelun: %s registered twice\n", what.c_str());
  std::abort();
#endif
  conflicts().push_back(std::move(what));
}

void enter(int cls, int code, Handler handler, Planner planner) {
  const int i = statement_slot(cls, code);
  if (i < 0) {
    conflict("command " + std::to_string(cls) + "/" + std::to_string(code) + " outside the table");
    return;
  }
  StatementSlot& slot = g_statements[i];
  // Entering the same pair again is accepted, so the same entry can be registered twice. A
  // different handler or planner, including a null planner where one is set, is a conflict, and
  // the first registration stays.
  if ((slot.handler && slot.handler != handler) || (slot.planner && slot.planner != planner)) {
    const std::string text = keyword_text(cls, code);
    conflict(text.empty() ? "command " + std::to_string(cls) + "/" + std::to_string(code) : "keyword " + text);
    return;
  }
  slot.handler = handler;
  slot.planner = planner;
}

void enter_functions(std::span<const FunctionEntry> functions) {
  for (const FunctionEntry& f : functions) {
    bool found = false;
    // The scan does not stop at a match, so a name listed more than once in the function table
    // gets the implementation at each of its ids.
    for (int i = 0; i < kBuiltinCount; ++i) {
      if (builtin_table()[i].name != f.name) continue;
      found = true;
      const auto id = static_cast<BuiltinId>(i);
      if (builtin_impl(id) && builtin_impl(id) != f.impl) conflict("function " + std::string(f.name));
      else set_builtin_impl(id, f.impl, f.fast);
    }
    if (!found) conflict("function " + std::string(f.name) + " (not in the function table)");
  }
}

void enter_option(int code, void (*changed)(bool on)) {
  // Remembers which pairs of code and callback already listen. A repeated registration calls
  // changed again with the option's present state but adds no second listener, which would deliver
  // each change twice.
  static std::set<std::pair<int, void (*)(bool)>> listening;
  changed(run_options().is(code));
  if (listening.insert({code, changed}).second)
    add_option_listener([code, changed](int c, bool on) {
      if (c == code) changed(on);
    });
}

}  // namespace

// Statements go in before classes, so a class entry that reaches a code already served by a
// different handler is the one that conflicts. tables.setup runs last, after the family's other
// entries.
void open_tables(const Tables& tables) {
  for (const StatementEntry& s : tables.statements) enter(class_of(s.keyword), code_of(s.keyword), s.handler, s.planner);
  for (const ClassEntry& c : tables.classes) {
    // every_code covers codes 0 to kHandlerCodes - 1, even those without a keyword; otherwise just
    // the codes keyword_table lists for the class are filled.
    if (c.every_code) {
      for (int code = 0; code < kHandlerCodes; ++code) enter(c.cls, code, c.handler, c.planner);
    } else {
      for (const Keyword& k : keyword_table())
        if (k.cls == c.cls) enter(c.cls, k.code, c.handler, c.planner);
    }
  }
  for (const MarkerEntry& m : tables.markers) enter(m.cls, m.code, m.handler, nullptr);
  for (const OptionEntry& o : tables.options) enter_option(code_of(o.option), o.changed);
  for (const StateVariableEntry& v : tables.state_variables) {
    for (const Keyword& k : keyword_table())  // every spelling ($prn and $prncz)
      if (is_command(k, v.name) && !register_state_variable(k.text, v.read)) conflict("state variable " + k.text);
  }
  enter_functions(tables.functions);
  if (tables.setup) tables.setup();
}

const std::vector<std::string>& registry_conflicts() { return conflicts(); }

std::string keyword_text(int cls, int code) {
  // The first match wins when several spellings share a class and code.
  for (const Keyword& k : keyword_table())
    if (k.cls == cls && k.code == code) return k.text;
  return {};
}

Handler handler_for(int cls, int code) {
  const int i = statement_slot(cls, code);
  if (i < 0) return not_available;
  if (Handler h = g_statements[i].handler) return h;
  // An empty entry raises kErrNotAvailable if its traits mark it as a statement, else
  // kErrNotStatement.
  return command_traits(cls, code).statement ? not_available : not_a_statement;
}

bool has_handler(int cls, int code) {
  const Handler h = handler_for(cls, code);
  return h != not_available && h != not_a_statement;
}

Planner planner_of(int cls, int code) {
  const int i = statement_slot(cls, code);
  return i >= 0 ? g_statements[i].planner : nullptr;
}

void open_statement_machine() {
  // The hooks the statement machine fills below it: start-up, the evaluators, the functions.
  static const bool hooked = [] {
    install_interpreter();
    install_builtins(eval_hooks());
    install_builtin_services();
    return true;
  }();
  (void)hooked;
  for (const Tables& t : {control_flow_tables(), input_statement_tables(), option_tables(), library_tables(),
                          macro_tables(), scope_tables(), run_setting_tables()})
    open_tables(t);
}

}  // namespace telun::lang
