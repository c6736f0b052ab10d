// signals.h — the signals that end the process from outside (SIGTERM, SIGHUP) and the crash
// signals, turned into an orderly end or an emergency clean-up.
#pragma once

#include <functional>

namespace telun::os {

// Catches SIGTERM and SIGHUP. The first one calls `on_signal(signal number)` on a thread of
// its own (never inside the signal handler), which is expected to end the run in order; a
// second one runs the emergency clean-ups and ends the process with that signal's default
// action, for a run that does not end. Installing again replaces `on_signal`.
void watch_termination_signals(std::function<void(int signal_number)> on_signal);

// A clean-up that must run however the process ends: it is called from signal handlers, so it
// may use only async-signal-safe calls (write, tcsetattr, ...). Each registered clean-up runs
// once, on a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) before the signal takes
// its course, and on a second termination signal. At most 8; returns false when full.
using EmergencyCleanup = void (*)();
bool add_emergency_cleanup(EmergencyCleanup cleanup);
void remove_emergency_cleanup(EmergencyCleanup cleanup);

}  // namespace telun::os
