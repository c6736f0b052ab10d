// text_writer.h — writing internal text with its in-line control codes into a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace telun::screen {

inline constexpr std::size_t kMaxWriteLength = 2048;
inline constexpr int kModeKeepPosition = 5;  // the caret stays where it was

// Writes text into the current window at (row, col) in cells of the window's inside, or at
// the writing position when row or col is negative. Takes at most 2048 bytes. Mode 5 keeps
// the caret where it was. Channel 0 is the screen (others are not the screen's business).
void write_text(int row, int col, const unsigned char* text, std::size_t length, std::uint16_t attribute,
                int channel = 0, int mode = 0);

// Cells a stretch of internal text takes: escapes take none, a Unicode escape one.
int text_cells(std::string_view text);
// The lines of a text, split at its line ends (CR LF counts once).
std::vector<std::string_view> text_lines(std::string_view text);

// The paging pause: called when a paging window has filled; returning 27 (Esc) stops the writer.
void set_paging_pause(std::function<int()> pause);

}  // namespace telun::screen
