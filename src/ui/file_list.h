// file_list.h — the file list behind the file picker: a directory's entries as a choice list
// with marking, and the file operations on its keys (rename, new folder, delete, extension
// filter, text search, hexadecimal view).
#pragma once

#include <string>
#include <vector>

namespace telun::ui {

// How the file list was left with a file.
enum class FileAction { none, choose, view, edit };

struct FileListResult {
  FileAction action = FileAction::none;  // none after Esc
  std::string path;                      // the chosen file (Windows path, internal text)
  std::vector<std::string> marked;       // the marked files (with F3 after Alt+F4: the files holding the text)
  std::string search;                    // the text Alt+F4 searched for
};

// Lists `directory` (Windows path, trailing backslash) with the DOS mask; Enter on a
// directory lists that one.
FileListResult run_file_list(std::string directory, const std::string& mask, const std::string& title);

// The parent of a Windows directory path with its trailing backslash (itself at a root).
std::string parent_directory(const std::string& dir);

// One line typed on the bottom row after a prompt (internal texts); empty after Esc.
std::string ask_on_bottom_row(const std::string& prompt);

}  // namespace telun::ui
