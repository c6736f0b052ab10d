// dispatch.cpp — the class and code table of statement handlers.
#include "lang/dispatch.h"

#include <array>
#include <mutex>

#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Finds the function that runs a statement from its class and code, using one flat table whose
// slot cls * kCodes + code holds the handler. The table starts full of handlers that only raise an
// error, and register_statement_families lets each family overwrite its own slots through
// set_handler.
constexpr int kClasses = 32;
constexpr int kCodes = 106;

Outcome not_available(Interpreter&, Statement&) { raise_error(kErrNotAvailable); }
Outcome not_a_statement(Interpreter&, Statement&) { raise_error(kErrNotStatement); }

struct Table {
  std::array<Handler, kClasses * kCodes> handlers;
  Table() {
    handlers.fill(not_available);
    // Operators, option names, system variables and block commands outside their command.
    for (int cls : {7, 11, 12, 16, 17})
      for (int code = 0; code < kCodes; ++code) handlers[cls * kCodes + code] = not_a_statement;
  }
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

void set_handler(int cls, int code, Handler handler) {
  // A pair outside the table is dropped silently. Without the test, class 0 with code 106 would
  // land on the slot of class 1, code 0.
  if (cls >= 0 && cls < kClasses && code >= 0 && code < kCodes) table().handlers[cls * kCodes + code] = handler;
}

Handler handler_for(int cls, int code) {
  if (cls < 0 || cls >= kClasses || code < 0 || code >= kCodes) return not_available;
  return table().handlers[cls * kCodes + code];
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
    register_user_files();
    register_options();
    register_shell_commands();
  });
}

}  // namespace telun::lang
