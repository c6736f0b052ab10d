// shell_words.h — what the shell commands share: their arguments as words, and the screen
// as the place their listings go.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telun::lang {

// The blank-separated words of a shell command's arguments; "..." keeps blanks in a word.
std::vector<std::string> shell_words(std::string_view text);
// The lines of a text without their line ends (LF or CR LF).
std::vector<std::string> text_lines(std::string_view text);
// One line of a listing on the screen.
void list_to_screen(const std::string& line);
// Makes a directory (Windows path, internal text) the current one, and its drive the current
// drive; error 129 when it cannot.
void change_directory_to(std::string_view windows);

}  // namespace telun::lang
