// tty_colors.h — the colours a terminal can show, and the SGR sequences that select them.
#pragma once

#include <cstdint>
#include <string>

namespace telun::platform {

enum class TtyColorMode { basic16, palette256, true_color };

// What the terminal declares: COLORTERM "truecolor" or "24bit" (or a TERM ending in "-direct")
// gives 24-bit colours, a TERM naming "256color" the 256-colour palette, anything else the 16
// basic colours. Either value may be null (not set).
TtyColorMode color_mode_from(const char* term, const char* colorterm);

// The basic colour (ANSI numbering: 0..7 normal, 8..15 bright) of a 0xRRGGBB colour: greys by
// their lightness, other colours by their strong components, bright when the strongest is
// above 0xD0. The nearest entry of the 256-colour palette (its 6 × 6 × 6 cube and grey ramp).
int nearest_basic_color(std::uint32_t rgb);
int nearest_palette_color(std::uint32_t rgb);

// The SGR sequence that selects foreground and background (0xRRGGBB) in the mode.
std::string color_sequence(std::uint32_t fg, std::uint32_t bg, TtyColorMode mode);

}  // namespace telun::platform
