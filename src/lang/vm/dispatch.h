// dispatch.h — the table from command class and code to the family handler that runs it.
//
// Every keyword reaches a handler: the families register what they implement, and every
// other code of a command class raises run-time error 700 ("not available yet").
#pragma once

#include <cstdint>

#include "lang/vm/interpreter.h"

namespace telun::lang {

inline constexpr int kErrNotAvailable = 700;
inline constexpr int kErrNotStatement = 75;   // a keyword that cannot start a statement

inline constexpr int kHandlerClasses = 32;
inline constexpr int kHandlerCodes = 106;

// The place of a class and code in the handler and planner tables; -1 outside them.
inline int statement_slot(int cls, int code) {
  return cls >= 0 && cls < kHandlerClasses && code >= 0 && code < kHandlerCodes ? cls * kHandlerCodes + code : -1;
}

void set_handler(int cls, int code, Handler handler);
Handler handler_for(int cls, int code);
// The table itself, for the statement loop: a class and code read from a program line are
// bytes, so the loop checks the bounds itself.
extern Handler g_handlers[kHandlerClasses * kHandlerCodes];
inline Handler handler_of(std::uint8_t cls, std::uint8_t code) {
  const Handler h = cls < kHandlerClasses && code < kHandlerCodes ? g_handlers[cls * kHandlerCodes + code] : nullptr;
  return h ? h : handler_for(cls, code);
}
// Whether a real handler (not the "not available" one) serves the class and code.
bool has_handler(int cls, int code);

// Fills the table once with every family of this subsystem.
void register_statement_families();

// Families (each in its own file).
void register_control_flow();
void register_input_statements();
void register_options();
void register_libraries();
void register_macros();
void register_scope_statements();
void register_run_settings();

}  // namespace telun::lang
