// key_text.h — what a key code types, as internal text.
#pragma once

#include <cstdint>
#include <string>

namespace telun::input {

// The internal text of a character key: a byte 32..255 (flags ignored), a composed Unicode
// character as its internal byte or wide-character escape; "" for any other key.
std::string key_text(std::uint32_t key);

}  // namespace telun::input
