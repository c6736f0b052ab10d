// dispatch.h — the table from command class and code to the family handler that runs it.
//
// Every keyword reaches a handler: the families register what they implement, and every
// other code of a command class raises run-time error 700 ("not available yet").
#pragma once

#include "lang/interpreter.h"

namespace telun::lang {

inline constexpr int kErrNotAvailable = 700;
inline constexpr int kErrNotStatement = 75;   // a keyword that cannot start a statement

void set_handler(int cls, int code, Handler handler);
Handler handler_for(int cls, int code);
// Whether a real handler (not the "not available" one) serves the class and code.
bool has_handler(int cls, int code);

// Fills the table once with every family of this subsystem.
void register_statement_families();

// Families (each in its own file).
void register_control_flow();
void register_input_statements();
void register_user_files();
void register_options();
void register_shell_commands();

}  // namespace telun::lang
