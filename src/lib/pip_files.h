// pip_files.h — the file operations of the pip module that the shell commands copy, del,
// dir and ren are rewritten into: "pip b=a" copies, "pip a /de" deletes, "pip a /li" lists,
// "pip b=a /re" renames. Names are Windows-style internal text; a source may hold `*` and `?`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::lang {

// Where a listing goes (one name a call); the screen by default.
using ListLineFn = std::function<void(const std::string& line)>;

// Runs one pip file operation; returns the number of files it handled. No file matching the
// source is run-time error 1; a file that cannot be written, removed or renamed is 45.
int run_pip_files(std::string_view arguments, const ListLineFn& list_line);

// The host path of a program's file name (internal text, Windows form; "" is the current
// folder), and the Windows form of a host path as internal text, for listings.
std::string host_of(std::string_view windows_name);
std::string shown_name(const std::string& host);

// The host paths of the files a name stands for, as the file operations take it: wildcards
// in its last part, or a folder for every file in it; sorted by name.
std::vector<std::string> files_named(std::string_view name);

// The pip text a shell command is rewritten into.
std::string pip_for_copy(std::string_view from, std::string_view to);
std::string pip_for_delete(std::string_view name);
std::string pip_for_list(std::string_view name);
std::string pip_for_rename(std::string_view from, std::string_view to);

}  // namespace telun::lang
