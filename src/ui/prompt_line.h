// prompt_line.h — the line editor of the run time's prompts: a line input field at the writing
// position, with the input history recalled by Shift+Up and Shift+Down.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telun::ui {

inline constexpr int kPromptLineLength = 255;
inline constexpr unsigned kKeyHistoryBack = 755;     // Shift+Up
inline constexpr unsigned kKeyHistoryForward = 754;  // Shift+Down

// The lines of a history text, oldest first.
std::vector<std::string_view> history_lines(std::string_view history);

// Edits a prompt line; false when the window closed. `keep` adds it to the input history
// (never while a mask character hides the input).
bool edit_prompt_line(std::string& line, bool keep);

}  // namespace telun::ui
