// key_translation.cpp — the 90-key list and its four tables.
#include "input/key_translation.h"

#include "input/key_codes.h"
#include "platform/host_input.h"

namespace telun::input {
namespace {

// Translates raw key numbers and modifiers into the run time's key codes. translate_raw_key first
// deals with modifier keys, unlisted keys, Pause and the keypad, and leaves the rest to
// table_code, which picks a column of the key's row. The row's position carries meaning: letters,
// Pause and keypad are recognised by index, so the order of kKeys must not change alone. Digits
// typed with Alt held gather in g_alt across calls until Alt is released.
struct KeyRow {
  std::uint16_t evdev;
  // 0 means that the combination gives no key.
  std::uint16_t plain, shift, ctrl, alt;
};

enum : int { kFirstLetter = 24, kLastLetter = 49, kFirstKeypad = 75 };

// In list order: Esc, F1..F12, grave, 0..9, A..Z, Space, - = \ [ ] ; ' , . /, Tab, Backspace,
// Enter, Ins, Del, Home, End, PgUp, PgDn, Up, Down, Left, Right, Pause, keypad / * + -,
// keypad 0..9 and the keypad decimal point.
constexpr KeyRow kKeys[90] = {
    {1, 27, 27, 27, 257},
    {59, 315, 340, 350, 360}, {60, 316, 341, 351, 361}, {61, 317, 342, 352, 362}, {62, 318, 343, 353, 363},
    {63, 319, 344, 354, 364}, {64, 320, 345, 355, 365}, {65, 321, 346, 356, 366}, {66, 322, 347, 357, 367},
    {67, 323, 348, 358, 368}, {68, 324, 349, 359, 369}, {87, 389, 391, 393, 395}, {88, 390, 392, 394, 396},
    {41, 96, 126, 0, 297},
    {11, '0', ')', 0, 385}, {2, '1', '!', 0, 376}, {3, '2', '@', 259, 377}, {4, '3', '#', 0, 378},
    {5, '4', '$', 0, 379}, {6, '5', '%', 0, 380}, {7, '6', '^', 30, 381}, {8, '7', '&', 0, 382},
    {9, '8', '*', 0, 383}, {10, '9', '(', 0, 384},
    {30, 'a', 'A', 1, 286}, {48, 'b', 'B', 2, 304}, {46, 'c', 'C', 3, 302}, {32, 'd', 'D', 4, 288},
    {18, 'e', 'E', 5, 274}, {33, 'f', 'F', 6, 289}, {34, 'g', 'G', 7, 290}, {35, 'h', 'H', 8, 291},
    {23, 'i', 'I', 9, 279}, {36, 'j', 'J', 10, 292}, {37, 'k', 'K', 11, 293}, {38, 'l', 'L', 12, 294},
    {50, 'm', 'M', 13, 306}, {49, 'n', 'N', 14, 305}, {24, 'o', 'O', 15, 280}, {25, 'p', 'P', 16, 281},
    {16, 'q', 'Q', 17, 272}, {19, 'r', 'R', 18, 275}, {31, 's', 'S', 19, 287}, {20, 't', 'T', 20, 276},
    {22, 'u', 'U', 21, 278}, {47, 'v', 'V', 22, 303}, {17, 'w', 'W', 23, 273}, {45, 'x', 'X', 24, 301},
    {21, 'y', 'Y', 25, 277}, {44, 'z', 'Z', 26, 300},
    {57, 32, 32, 32, 32},
    {12, '-', '_', 31, 386}, {13, '=', '+', 0, 387}, {43, '\\', '|', 28, 299}, {26, '[', '{', 27, 282},
    {27, ']', '}', 29, 283}, {39, ';', ':', 0, 295}, {40, '\'', '"', 0, 296}, {51, ',', '<', 0, 307},
    {52, '.', '>', 0, 308}, {53, '/', '?', 0, 309},
    {15, 9, 271, 404, 421}, {14, 8, 8, 127, 270}, {28, 13, 13, 10, 284},
    {110, 338, 338, 402, 418}, {111, 339, 339, 403, 419}, {102, 327, 327, 375, 407},
    {107, 335, 335, 373, 415}, {104, 329, 329, 388, 409}, {109, 337, 337, 374, 417},
    {103, 328, 328, 397, 408}, {108, 336, 336, 401, 416}, {105, 331, 331, 371, 411}, {106, 333, 333, 372, 413},
    {119, 0, 0, 0, 256},
    {98, 47, 47, 405, 420}, {55, 42, 42, 406, 311}, {78, 43, 43, 400, 334}, {74, 45, 45, 398, 330},
    {82, '0', 338, 402, 0}, {79, '1', 335, 373, 0}, {80, '2', 336, 401, 0}, {81, '3', 337, 374, 0},
    {75, '4', 371, 371, 0}, {76, '5', 332, 399, 0}, {77, '6', 333, 372, 0}, {71, '7', 327, 375, 0},
    {72, '8', 328, 397, 0}, {73, '9', 329, 388, 0}, {83, '.', 339, 403, 0},
};
// These catch a row inserted before the letters or the keypad; kPauseIndex and kFirstKeypadDigit
// are not checked and have to be moved by hand.
static_assert(kKeys[kFirstLetter].plain == 'a' && kKeys[kLastLetter].plain == 'z');
static_assert(kKeys[kFirstKeypad].evdev == 98);

constexpr int kPauseIndex = 74;
constexpr int kFirstKeypadDigit = 79;
// The keys a keypad digit stands for with Num Lock off: Ins, End, Down, PgDn, Left, (none),
// Right, Home, Up, PgUp, Del.
constexpr std::uint32_t kKeypadNavigation[11] = {338, 335, 336, 337, 331, 0, 333, 327, 328, 329, 339};

constexpr std::uint32_t kKeypadEnter = 96;
constexpr std::uint32_t kLeftAlt = 56, kRightAlt = 100;

bool is_modifier_key(std::uint32_t evdev) {
  switch (evdev) {
    case 29: case 42: case 54: case 56: case 58: case 69: case 70: case 97: case 100: case 125: case 126:
      return true;
    default:
      return false;
  }
}

// Alt + keypad digits: the number so far, or -1; digits typed (a fourth starts again).
struct AltDigits {
  // -1 differs from a typed 0, so releasing Alt without digits produces no key.
  int number = -1;
  int digits = 0;
};
AltDigits g_alt;

}  // namespace

int list_index_of(std::uint32_t evdev_code) {
  // Keypad Enter shares the row of the main Enter, index 63, and so gets no keypad flag.
  if (evdev_code == kKeypadEnter) return list_index_of(28);
  for (int i = 0; i < 90; ++i)
    if (kKeys[i].evdev == evdev_code) return i;
  return -1;
}

std::uint32_t table_code(int index, unsigned modifiers) {
  if (index < 0 || index >= 90) return 0;
  const KeyRow& k = kKeys[index];
  bool shift = (modifiers & kShiftBits) != 0;
  // Caps Lock reverses Shift for letters only: with both, A gives 'a', while 1 still gives '!'.
  if (index >= kFirstLetter && index <= kLastLetter && (modifiers & kCapsLockBit)) shift = !shift;
  // Alt outranks Ctrl, and Ctrl outranks Shift: Ctrl+Shift+A gives 1.
  const std::uint32_t code = (modifiers & kAltBit) ? k.alt : (modifiers & kCtrlBit) ? k.ctrl : shift ? k.shift : k.plain;
  if (code == 0) return 0;
  return index >= kFirstKeypad ? code | kKeypadFlag : code;
}

std::optional<std::uint32_t> translate_raw_key(std::uint32_t evdev, std::uint32_t code_point, unsigned modifiers) {
  if (is_modifier_key(evdev)) {
    // An Alt event whose modifiers no longer show Alt is the release that ends the number. While
    // the other Alt is still down the bit stays set and the number waits.
    if ((evdev == kLeftAlt || evdev == kRightAlt) && !(modifiers & kAltBit) && g_alt.number >= 0) {
      const int n = g_alt.number;
      // Reset before returning, or the next press and release of Alt would send the number again.
      g_alt = {};
      return kAltDigitsFlag | static_cast<std::uint32_t>(n);
    }
    return std::nullopt;
  }
  const int index = list_index_of(evdev);
  if (index < 0) {
    // Not one of the list: what it types, as a character typed without a key would be.
    if (code_point == 0 || code_point < 32) return std::nullopt;
    const platform::InputEvent ev = platform::character_event(code_point);
    if (ev.kind == platform::InputKind::key) return ev.key_code;
    // A key code has 16 bits for the character, so higher code points are dropped.
    return code_point <= 0xFFFF ? std::optional<std::uint32_t>(kUnicodeFlag | code_point) : std::nullopt;
  }
  // Only Alt+Pause reaches the table, where it gives 256.
  if (index == kPauseIndex && !(modifiers & kAltBit)) return kComposeKey;
  if (index >= kFirstKeypadDigit) {
    // Num Lock: the modifier bit, or the digit the key types.
    const bool num_lock = (modifiers & kNumLockBit) || (code_point >= '0' && code_point <= '9') || code_point == '.' ||
                          code_point == ',';
    const int digit = index - kFirstKeypadDigit;  // 0..9, 10 the decimal point
    if (modifiers & kAltBit) {
      if (digit < 10) {
        // A fourth digit begins a new number: 1, 3, 0, 5 leaves 5.
        if (g_alt.digits == 3 || g_alt.number < 0) g_alt = {0, 0};
        // Kept within a byte at each step: 9, 9, 9 gives 9, 99, then 999 % 256 = 231.
        g_alt.number = (g_alt.number * 10 + digit) % 256;
        ++g_alt.digits;
      }
      return std::nullopt;
    }
    // With Ctrl or Shift the table decides instead, so Shift+7 on the keypad gives Home with the
    // keypad flag.
    if (!num_lock && !(modifiers & (kCtrlBit | kShiftBits))) {
      const std::uint32_t nav = kKeypadNavigation[digit];
      return nav ? std::optional<std::uint32_t>(nav) : std::nullopt;
    }
  }
  // The host's character is not used for listed keys; a national layout comes in later, when
  // ready_key applies the keyboard file.
  const std::uint32_t code = table_code(index, modifiers);
  if (code == 0) return std::nullopt;
  return code;
}

}  // namespace telun::input
