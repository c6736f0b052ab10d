// kamenicky.h — the Unicode meaning of each byte of code page 1, the code of the cells and
// of the bitmap font files.
#pragma once

#include <cstdint>

namespace telun::screen {

// Bytes that the internal set reaches mean what the display table says of their internal
// byte; the others keep their PC meaning.
char32_t kamenicky_to_unicode(std::uint8_t byte);

// Code page 1 byte of an internal byte (code page 0 tables, whatever the current setting).
std::uint8_t internal_to_kamenicky(std::uint8_t byte);
std::uint8_t kamenicky_to_internal(std::uint8_t byte);
// The code page 1 byte that means this code point, or -1.
int unicode_to_kamenicky(char32_t code_point);

}  // namespace telun::screen
