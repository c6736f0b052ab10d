// process.h — external commands through /bin/sh -c, and facts about this process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telun::os {

struct CommandResult {
  int exit_code = -1;   // -1 when the command could not be started or was killed
  std::string output;   // standard output (when captured)
};

// Runs a command line (UTF-8) through the shell and waits for it.
CommandResult run_command(std::string_view command, bool capture_output = false);
// Starts a command without waiting for it.
bool start_command(std::string_view command);

// Writes to a pipe whose reader is gone fail (EPIPE) instead of ending the process.
void ignore_broken_pipes();

// The path of the running executable (host form).
std::string executable_path();
// Raises or lowers the limit of open file handles of the process.
void set_open_file_limit(int handles);

}  // namespace telun::os
