// command_line.h — splitting the process command line and taking its trailing groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/config.h"

namespace telun::shell {

// Splits a command line (internal text): the first token is the executable path (quotes
// allowed); the rest splits at runs of blanks, with "..." as one argument without the
// quotes, @...@ as one argument in double quotes with 0x02 for its blanks, and {...} as one
// argument with its braces. The executable path is element 0.
std::vector<std::string> split_command_line(std::string_view line);

// Builds a command line from argv-style arguments (already split by a Unix shell), quoting
// the ones with blanks so that split_command_line gives them back.
std::string join_arguments(const std::vector<std::string>& args);

// Applies the association rule, takes the trailing {station,...} groups and the home
// directory argument from the end, and fills the start program, its arguments and the
// program command line of `config`. `args` is the output of split_command_line.
void apply_command_line(std::vector<std::string> args, RunConfig& config);

// The line handed to the interpreter: 0xAC, the program, 0xAC, then " arg" for each argument
// (a trailing backslash doubled).
std::string program_command_line(const std::string& program, const std::vector<std::string>& arguments);

inline constexpr char kArgumentMark = static_cast<char>(0xAC);

}  // namespace telun::shell
