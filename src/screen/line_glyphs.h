// line_glyphs.h — line, block, shade and triangle glyphs drawn by rule so that they join
// across cells of any size.
#pragma once

#include <cstdint>

namespace telun::screen {

// Whether the code point is one of the characters drawn by rule.
bool is_ruled_glyph(char32_t code_point);

// Draws the glyph into `bits`: `height` rows of (width + 7) / 8 bytes, most significant bit
// leftmost, cleared first. False (bits untouched) for a code point that is not drawn by rule.
bool draw_ruled_glyph(char32_t code_point, int width, int height, std::uint8_t* bits);

}  // namespace telun::screen
