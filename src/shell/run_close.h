// run_close.h — a request from outside the program to end the run now, as closing the window
// does: a termination signal, or the desktop window closed while a program runs.
#pragma once

namespace telun::shell {

// Ends the run in order: the host's input reports the window closed (so every wait for a key
// returns), the interpreter stops at its next statement check, and the usual end of the run
// follows on the interpreter thread (files closed, the history file written). The run then
// ends with `exit_code`. Any thread may call it (not a signal handler); later calls change
// nothing. The host's request_close runs inside the call, so it must not wait for the thread
// that calls (a host's main thread may be the caller).
void request_run_close(int exit_code);

// The run has ended: later requests change nothing and no longer touch the host, which may
// go away.
void stop_run_close_requests();

// Whether the run was asked to close; the interpreter stops when it sees this.
bool run_close_requested();
// The exit code the close asked for (meaningful once run_close_requested()).
int run_close_exit_code();

// The exit code of a run ended by a termination signal: 128 + its number, as shells report it.
inline int signal_exit_code(int signal_number) { return 128 + signal_number; }

}  // namespace telun::shell
