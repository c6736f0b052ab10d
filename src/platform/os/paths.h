// paths.h — Windows-style paths of TELUN programs on a POSIX file system.
//
// `\` and `/` both separate. A drive `X:` maps to a host directory through the drive map
// (--drive X=DIR, or WINTELUN_DRIVES="C=/srv/app;D=/mnt/share"); an unmapped drive maps
// to `/`. A path without a drive uses the current drive; a relative path is relative to
// the process's current directory. When a component does not exist with its exact
// spelling, the one that matches it ignoring case is used, as Windows would.
// Paths given to these functions are UTF-8 (convert internal text with os/text.h first).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telun::os {

// Drive letters are kept upper case.
void map_drive(char drive, std::string host_dir);
void unmap_drive(char drive);
std::optional<std::string> mapped_drive(char drive);
// Reads WINTELUN_DRIVES; entries already mapped (from the command line) are kept.
void map_drives_from_environment();
// Parses "X=DIR"; false when malformed.
bool map_drive_assignment(std::string_view assignment);

char current_drive();
void set_current_drive(char drive);

// The host directory a drive stands for, with no trailing slash ("" for `/`).
std::string drive_root(char drive);

// Turns a program's path into a host path, resolving case where the exact name is missing.
std::string host_path(std::string_view windows_path);
// The same without the case resolution (for names about to be created).
std::string host_path_literal(std::string_view windows_path);
// The best Windows form of a host path: X:\... under the mapped drive with the longest
// matching directory, else the absolute path on a drive that is not mapped (the current one
// when it is not mapped, else the last such letter).
std::string windows_path(std::string_view host_path);

// For each component of an absolute host path that does not exist as spelt, take the entry
// of its parent directory that equals it ignoring ASCII and Latin case; the rest is kept.
std::string resolve_case(std::string_view host_path);

// The process's current directory (host form, no trailing slash unless root).
std::string current_directory();
bool change_directory(std::string_view host_dir);

// A Windows-style path cut before its last name: the folder part with its separator ("" when
// there is none) and the last name.
struct PathParts {
  std::string folder, last;
};
PathParts split_last_name(std::string_view windows_path);

// Case-insensitive match of a name against a DOS wildcard pattern (`*` and `?`).
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace telun::os
