// dispatch.h — the table from command class and code to the handler that runs it and the
// planner that gives it steps, filled from the families' tables (lang/vm/registry.h).
//
// Every keyword reaches a handler: the families register what they implement, and every
// other code of a command class raises run-time error 700 ("not available yet").
#pragma once

#include <cstdint>

#include "lang/compile/keyword_ids.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/registry.h"

namespace telun::lang {

inline constexpr int kHandlerClasses = 32;
inline constexpr int kHandlerCodes = kCommandCodes;

// The place of a class and code in the statement table; -1 outside it.
inline int statement_slot(int cls, int code) {
  return cls >= 0 && cls < kHandlerClasses && code >= 0 && code < kHandlerCodes ? cls * kHandlerCodes + code : -1;
}

struct StatementSlot {
  Handler handler = nullptr;   // null: no family serves the code
  Planner planner = nullptr;
};

Handler handler_for(int cls, int code);
// The table itself, for the statement loop: a class and code read from a program line are
// bytes, so the loop checks the bounds itself.
extern StatementSlot g_statements[kHandlerClasses * kHandlerCodes];
inline Handler handler_of(std::uint8_t cls, std::uint8_t code) {
  const Handler h = cls < kHandlerClasses && code < kHandlerCodes ? g_statements[cls * kHandlerCodes + code].handler : nullptr;
  return h ? h : handler_for(cls, code);
}
// Whether a real handler (not the "not available" one) serves the class and code.
bool has_handler(int cls, int code);

// Opens every family of the statement machine (control flow, input, options, libraries,
// macros, scopes, run settings) and fills the hooks it serves: running programs for
// start-up, subroutine calls and built-in functions for the evaluators.
void open_statement_machine();

// The families' tables (each in its own file).
Tables control_flow_tables();
Tables input_statement_tables();
Tables option_tables();
Tables library_tables();
Tables macro_tables();
Tables scope_tables();
Tables run_setting_tables();

}  // namespace telun::lang
