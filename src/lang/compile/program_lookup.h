// program_lookup.h — finding a program file by name along the search path.
//
// A name without an extension tries .cmd, .prj, .prg, .cmp (a compiled caller: .cmp first).
// Each place is tried with every extension before the next place: the name as given
// (relative to the current directory), then each search-path directory. Host names are
// matched ignoring case. A name with `*` or `?` goes to the file-selection hook.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::lang {

enum class ProgramKind { source_cmd, source_prg, source_prj, compiled_cmp, compiled_crt, terminal, other };

struct FoundProgram {
  std::string host_path;   // "" for the terminal
  ProgramKind kind = ProgramKind::other;
};

// Whether the name is the terminal device "TI:".
bool is_terminal_name(std::string_view name);
// The kind a file name's extension gives.
ProgramKind program_kind(std::string_view name);
bool is_compiled(ProgramKind kind);

// Chooses a file for a wildcard name (the file-selection dialog); nullopt when cancelled.
using PickFileFn = std::function<std::optional<std::string>(std::string_view pattern)>;
PickFileFn& pick_file_hook();

// name: internal text, Windows-style; search_dirs: Windows-style directories.
std::optional<FoundProgram> find_program(std::string_view name, const std::vector<std::string>& search_dirs,
                                         bool caller_compiled = false);

// Where find_program looks for a name: the places in order (Windows names) and, for a name
// without an extension, the extensions tried at each place.
struct ProgramSearch {
  std::vector<std::string> places;
  std::vector<std::string> extensions;
};
ProgramSearch program_search(std::string_view name, const std::vector<std::string>& search_dirs,
                             bool caller_compiled = false);
// The search for a start program in words, for the user (UTF-8 lines): the name with the
// extensions tried, then each directory with the host directory it stands for.
std::string describe_program_search(std::string_view name, const std::vector<std::string>& search_dirs);

}  // namespace telun::lang
