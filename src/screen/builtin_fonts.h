// builtin_fonts.h — the bitmap fonts the build makes, compiled in so that the cell font of
// a text mode is never missing.
#pragma once

#include <cstddef>
#include <string_view>

namespace telun::screen {

struct BuiltinFont {
  const char* name;  // "vga16.fnt", "ega14.fnt", "ega08.fnt"
  int height, width;
  const unsigned char* data;
  std::size_t size;
};

// Ends with an entry whose name is null.
extern const BuiltinFont kBuiltinFonts[];

// The built-in font of that file name (case ignored), or nullptr.
const BuiltinFont* find_builtin_font(std::string_view name);

}  // namespace telun::screen
