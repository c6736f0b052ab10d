// startup.h — one run of the run time: start-up, configuration, the interpreter thread and
// the shutdown, in the order the run time has always kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/config.h"
#include "shell/memory_blocks.h"

namespace telun::shell {

// What the language subsystem gives the shell.
struct InterpreterHooks {
  // Whether the start program can be opened (found along the search path).
  std::function<bool(const std::string& program)> can_open;
  // Where a start program was looked for, in words for the user (UTF-8 lines).
  std::function<std::string(const std::string& program)> describe_search;
  // Runs the program command line (0xAC form) until the run ends.
  std::function<void(const std::string& command_line)> run_program;
  // Interactive mode: commands typed at the terminal device "TI:".
  std::function<void()> run_interactive;
  // The message file's text of a run-time error number ("" when it has none).
  std::function<std::string(int number)> message_text;
};
void set_interpreter_hooks(InterpreterHooks hooks);
const InterpreterHooks& interpreter_hooks();

// Further subsystems' start and end of the run (screen set-up, closing files, ...).
struct RunHooks {
  // After configuration, before the screen: subsystems take their settings.
  std::function<void(const RunConfig&)> configured;
  // After configuration, before the interpreter starts; false ends the run (exit code 4).
  std::function<bool(const RunConfig&)> start_screen;
  // At the end of the run, before the history file is written.
  std::function<void()> end_of_run;
};
void add_run_hooks(RunHooks hooks);

struct StartOptions {
  std::vector<std::string> arguments;  // argv as given (UTF-8), element 0 the executable
  std::string executable_path;         // host path of the executable
  // False when no one can type at interactive mode (a headless run without keys): then a
  // start program that cannot be found ends the run with kExitNoStartProgram.
  bool can_type = true;
};

// The exit code of a run whose start program cannot be found and that cannot go interactive.
inline constexpr int kExitNoStartProgram = 3;

// The whole run; returns the process exit code.
int run_time(const StartOptions& options);

// The pieces of the run, for tests and tools.
// Configuration: command line, memory, station, init file, home probe, history. Returns
// false (after its message) when the run must end; exit_code says with which code.
bool configure(const StartOptions& options, RunConfig& config, int& exit_code);
// Writes the station files and removes the temporary file.
void shut_down(RunConfig& config);

// The station number this machine gets when the command line gives none (0..999).
int machine_station_number();

// The block holding the run's file records (0 before configuration).
mem::BlockNumber file_records_block();
inline constexpr std::size_t kFileRecordsSize = 132080;
inline constexpr int kWindowTimer = 3;

// The exit code the run ends with (set by the interpreter, e.g. for "bye n").
void set_exit_code(int code);

// The operating-system class reported on Linux: that of the newest Windows the run time
// knows, so that the modern look-and-feel variants are taken.
inline constexpr int kLinuxOsClass = 17;

// Shows a run-time error outside a running program (start-up) with its message text.
void report_startup_error(int number);

}  // namespace telun::shell
