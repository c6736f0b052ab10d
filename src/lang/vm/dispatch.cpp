// dispatch.cpp — the class and code table of statement handlers.
#include "lang/vm/dispatch.h"

#include <mutex>

#include "shell/run_error.h"

namespace telun::lang {

// Zero until a family registers: an empty entry is a code that no family serves.
Handler g_handlers[kHandlerClasses * kHandlerCodes];

namespace {

Outcome not_available(Interpreter&, Statement&) { raise_error(kErrNotAvailable); }
Outcome not_a_statement(Interpreter&, Statement&) { raise_error(kErrNotStatement); }

// Operators, system variables and block commands outside their command.
bool never_a_statement(int cls) { return cls == 11 || cls == 12 || cls == 16 || cls == 17; }

}  // namespace

void set_handler(int cls, int code, Handler handler) {
  if (const int i = statement_slot(cls, code); i >= 0) g_handlers[i] = handler;
}

Handler handler_for(int cls, int code) {
  const int i = statement_slot(cls, code);
  if (i < 0) return not_available;
  if (Handler h = g_handlers[i]) return h;
  return never_a_statement(cls) ? not_a_statement : not_available;
}

bool has_handler(int cls, int code) {
  const Handler h = handler_for(cls, code);
  return h != not_available && h != not_a_statement;
}

void register_statement_families() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_control_flow();
    register_input_statements();
    register_options();
    register_libraries();
    register_macros();
    register_scope_statements();
    register_run_settings();
  });
}

}  // namespace telun::lang
