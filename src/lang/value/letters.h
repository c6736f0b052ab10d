// letters.h — letter classes of the internal character set as names and comparisons need
// them: is a letter, lower case, upper case, base letter.
#pragma once

#include <cstdint>

namespace telun::lang {

bool is_letter(unsigned char c);
unsigned char fold_lower(unsigned char c);
// Lower case without accent (names, the `~~` comparison).
unsigned char fold_base_lower(unsigned char c);
// The 256 bytes of fold_base_lower, for loops over many characters.
const unsigned char* base_lower_table();
// 16-bit character of a byte folded to upper case (the `~=` comparison).
char16_t upper16(unsigned char c);
// Same, with the accent removed as well (`~~`).
char16_t upper_base16(unsigned char c);

}  // namespace telun::lang
