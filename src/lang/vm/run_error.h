// run_error.h — the report side of run-time errors: the .onerr trap, $filerr and $poc1, the
// error log entry and the report shown to the user.
#pragma once

#include <string>

namespace telun::lang {

class Interpreter;

inline constexpr int kErrorExitCode = 1;   // exit code of a run stopped by an unhandled error

// Handles error `number` raised by the current statement. Returns true when execution goes on
// (the trap caught it, or a negative number only warned); false when the run must stop.
bool dispatch_run_error(Interpreter& in, int number, const std::string& detail);
// The two halves of that for an error trapped by an .onerr set further out: the log entry
// where it happened, then the trap (frames above the trap's depth closed) where it was set;
// `line` is the line of the error.
void log_run_error(Interpreter& in, int number);
void trap_run_error(Interpreter& in, int number, int line);

// Reports error `number` as a warning while the statement goes on: logged and shown, never
// trapped and never stopping the run.
void report_warning(Interpreter& in, int number, const std::string& detail);

// The message file's text of an error number (internal text; "" when it has none). The file
// "chb." is looked for along the search path, then in the home directory.
std::string message_text(int number);
// Forgets the message file read (trtxt wrote a new one).
void reload_message_file();

// Whether the current TELUN code runs on a background thread (reports get "Chyba thread").
void set_thread_context(bool background);

}  // namespace telun::lang
