// line_chars.h — direction codes of the line and block characters, and their merging.
#pragma once

#include <cstdint>

namespace telun::screen {

// Direction code of a code page 1 character: bits 0..3 single line up, right, down, left;
// bits 4..7 the same drawn double; blocks use the four bits as quarter cells. -1: none.
int line_direction(std::uint8_t kamenicky);
// The line character (code page 1) with that direction code, or -1.
int line_char_for(int direction);
bool is_block_char(std::uint8_t kamenicky);

// The code page 1 character that drawing `drawn` over `under` shows: the combined directions
// (drawn masked by `mask`, ORed with the old) when a character has them, else `drawn`.
std::uint8_t merge_line_chars(std::uint8_t under, std::uint8_t drawn, int mask = 0xFF);

// Draws an internal line character at a cell, merged with what the cell holds.
void put_line_char(int row, int col, unsigned char internal_char, std::uint16_t attribute, int mask = 0xFF);
// The same at a pixel position (free in window-font mode); the cell of its left edge is merged.
void put_line_char_at(int x, int y, unsigned char internal_char, std::uint16_t attribute, int mask = 0xFF);

}  // namespace telun::screen
