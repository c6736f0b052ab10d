// pickers.h — the disk, directory and file pickers: choice lists over the drive map and the
// directories it leads to. Paths going in and out are Windows paths in internal text.
#pragma once

#include <string>

namespace telun::ui {

inline constexpr unsigned kKeyExpand = 436;  // keypad +

// A drive letter's number (A 1, B 2, ...) chosen from the mapped drives, C: first; -1 after Esc.
int pick_disk(const std::string& title);
// A file of `directory` matching `mask` ("*.*" when empty) through the file list
// (file_list.h); F3 and F4 choose as Enter does. The chosen file's full path, empty after
// Esc. The working directory is the same afterwards.
std::string pick_file(const std::string& directory, const std::string& mask, const std::string& title);
// A directory, starting at `start`: keypad + (or Enter on "..", or on a subdirectory with
// keypad +) moves into it; Enter chooses the current entry. Empty after Esc.
std::string pick_directory(const std::string& start);

}  // namespace telun::ui
