// key_translation.h — physical keys to key codes: the 90-key list with its plain, Shift,
// Ctrl and Alt tables, Caps Lock, the keypad flag and Alt + keypad digits.
#pragma once

#include <cstdint>
#include <optional>

namespace telun::input {

// Private code of the Pause key: it starts a composition and never reaches a program.
inline constexpr std::uint32_t kComposeKey = 0xFFFE;

// Translates one key press. `evdev_code` is the Linux input code of the physical key (the
// PC scan code for the main block), so the tables work on the key's place whatever the
// desktop's layout; `code_point` is the first character the key types (0 if none); the
// modifiers are as the modifier word (Shift bits 0..1, Ctrl 2, Alt 3, Num Lock 5, Caps Lock 6).
// A key outside the list types its character. A press or release of a modifier key itself
// reports the modifiers after the change: releasing Alt ends Alt + keypad digits and gives
// the number with the Alt-digits flag. nullopt: nothing to queue. The result may be 3
// (Ctrl+C), which the caller turns into the break request. Keeps state between calls (the
// digits typed while Alt is held): one thread only.
std::optional<std::uint32_t> translate_raw_key(std::uint32_t evdev_code, std::uint32_t code_point, unsigned modifiers);

// The code of list entry `index` (0..89) for the modifiers, before the Alt-digits rule;
// 0 when the combination gives nothing.
std::uint32_t table_code(int index, unsigned modifiers);
// The list entry of a Linux key code, or -1.
int list_index_of(std::uint32_t evdev_code);

}  // namespace telun::input
