// key_text.cpp — character keys as internal text.
#include "input/key_text.h"

#include "input/key_codes.h"
#include "platform/os/text.h"

namespace telun::input {

// Turns a key code into the bytes it types, trying Unicode keys first and plain characters after
// them.
std::string key_text(std::uint32_t key) {
  const std::uint32_t code = code_of(key);
  if ((key & kUnicodeFlag) && !(key & kGestureFlag)) {
    if (os::unicode_in_internal_set(code)) return std::string(1, static_cast<char>(os::unicode_to_internal(code)));
    // Low byte first: 0x20AC ends in AC, 20.
    return {static_cast<char>(os::kWideEscape1), static_cast<char>(os::kWideEscape2), static_cast<char>(code & 0xFF),
            static_cast<char>(code >> 8)};
  }
  // Other flags mark keys that type nothing; Alt-digit and keypad characters pass.
  if ((key & 0xFFFF0000) != 0 && (key & kAltDigitsFlag) != kAltDigitsFlag && (key & kKeypadFlag) != kKeypadFlag) return {};
  if (code >= 32 && code < 256) return std::string(1, static_cast<char>(code));
  return {};
}

}  // namespace telun::input
