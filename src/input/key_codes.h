// key_codes.h — the key-code space: named codes, flag bits and the modifier word.
#pragma once

#include <cstdint>

namespace telun::input {

// Key codes are 32-bit; the low 16 bits are the code, the high bits flags.
inline constexpr std::uint32_t kCodeMask = 0xFFFF;
inline constexpr std::uint32_t kKeypadFlag = 0xE0000000;    // a key from the numeric keypad
inline constexpr std::uint32_t kAltDigitsFlag = 0xE1000000; // a character typed as Alt + keypad digits
inline constexpr std::uint32_t kGestureFlag = 0x10000;      // produced by a mouse gesture
inline constexpr std::uint32_t kUnicodeFlag = 0x20000;      // low 16 bits: a Unicode character (composed)

inline constexpr std::uint32_t kCtrlA = 1, kCtrlC = 3, kCtrlE = 5, kCtrlW = 23;
inline constexpr std::uint32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27, kGrave = 96;
inline constexpr std::uint32_t kShiftTab = 271;
inline constexpr std::uint32_t kUp = 328, kDown = 336, kLeft = 331, kRight = 333;
inline constexpr std::uint32_t kHome = 327, kEnd = 335, kPgUp = 329, kPgDn = 337, kIns = 338, kDel = 339;
inline constexpr std::uint32_t kF1 = 315, kF9 = 323, kF10 = 324, kF11 = 389, kF12 = 390;
inline constexpr std::uint32_t kCtrlF1 = 350, kCtrlF2 = 351, kCtrlF3 = 352, kCtrlF4 = 353, kCtrlF6 = 355;
inline constexpr std::uint32_t kAltF1 = 360;
inline constexpr std::uint32_t kLeftButton = 423, kRightButton = 426;
inline constexpr std::uint32_t kMacroTim = 600, kMacroTxt = 601, kMacroRem = 602, kMacroKey = 603;
inline constexpr std::uint32_t kWheelCtrlDown = 750;  // 750..755: Ctrl, Alt, Shift wheel (down, up)
inline constexpr std::uint32_t kWindowResized = 989;
inline constexpr std::uint32_t kGlobalHotKey = 7777;

// The modifier word.
inline constexpr unsigned kShiftBits = 0x03, kCtrlBit = 0x04, kAltBit = 0x08, kNumLockBit = 0x20, kCapsLockBit = 0x40;
// The mouse button word.
inline constexpr unsigned kLeftBit = 1, kRightBit = 2, kMiddleBit = 4;

inline constexpr std::uint32_t code_of(std::uint32_t key) { return key & kCodeMask; }

}  // namespace telun::input
