// Physical keys to key codes through the 90-key tables, and key names.
#include <gtest/gtest.h>

#include "input/key_codes.h"
#include "input/key_names.h"
#include "input/key_translation.h"

using namespace telun::input;

namespace {

// Sends key presses through translate_raw_key() and checks the codes, then looks up key names in
// both directions. The translation keeps state between calls: keypad digits typed with Alt are
// collected and give one code when Alt comes up. Single presses are therefore compared directly,
// while keys_of() plays a whole sequence in order and gathers what comes out.
constexpr unsigned kShift = 1, kCtrl = 4, kAlt = 8, kNum = 0x20, kCaps = 0x40;

// There is no field for press or release: Alt coming up is entered as key 56 or 100 with kAlt no
// longer in mods.
struct Press {
  std::uint32_t evdev, code_point;
  unsigned mods;
};

// Presses without a code leave no trace in the result, so an Alt number shows as the single code
// of the release.
std::vector<std::uint32_t> keys_of(std::initializer_list<Press> presses) {
  std::vector<std::uint32_t> out;
  for (const Press& p : presses)
    if (const auto k = translate_raw_key(p.evdev, p.code_point, p.mods)) out.push_back(*k);
  return out;
}

}  // namespace

// Letter keys go by their place, not by the typed character: key 21 with the text z gives y. Shift
// and Caps Lock together cancel out. Only a key outside the tables, such as 86, falls back to its
// text.
TEST(KeyTranslation, Tables) {
  struct Case {
    const char* what;
    Press press;
    // nullopt means that no key is passed on at all, as for Ctrl+1 or a modifier alone.
    std::optional<std::uint32_t> code;
  } cases[] = {
      {"Shift+Tab", {15, 0, kShift}, 271},
      {"Alt+Tab", {15, 0, kAlt}, 421},
      {"Ctrl+Tab", {15, 0, kCtrl}, 404},
      {"Ctrl+2", {3, 0, kCtrl}, 259},
      {"Ctrl+6", {7, 0, kCtrl}, 30},
      {"Ctrl+1 gives nothing", {2, 0, kCtrl}, std::nullopt},
      {"Shift+1", {2, '!', kShift}, '!'},
      {"Alt+0", {11, 0, kAlt}, 385},
      {"Alt wins over Ctrl", {30, 0, kCtrl | kAlt}, 286},
      {"Ctrl+C", {46, 'c', kCtrl}, 3},
      {"Alt+Esc", {1, 0, kAlt}, 257},
      {"Shift+F11", {87, 0, kShift}, 391},
      {"Ctrl+F12", {88, 0, kCtrl}, 394},
      {"Ctrl+Backspace", {14, 0, kCtrl}, 127},
      {"Ctrl+Enter", {28, 0, kCtrl}, 10},
      {"Alt+Up", {103, 0, kAlt}, 408},
      {"Alt+Pause", {119, 0, kAlt}, 256},
      {"Pause composes", {119, 0, 0}, kComposeKey},
      {"scan code 21 is Y", {21, 'z', 0}, 'y'},
      {"scan code 44 is Z", {44, 'y', kShift}, 'Z'},
      {"scan code 12 is minus", {12, '=', 0}, '-'},
      {"Caps Lock", {30, 'A', kCaps}, 'A'},
      {"Caps Lock and Shift", {30, 'a', kCaps | kShift}, 'a'},
      {"Caps Lock leaves digits", {2, '1', kCaps}, '1'},
      {"keypad 5 with Num Lock", {76, '5', kNum}, kKeypadFlag | '5'},
      {"keypad 5 typing its digit", {76, '5', 0}, kKeypadFlag | '5'},
      {"keypad 8 without Num Lock", {72, 0, 0}, kUp},
      {"keypad 5 without Num Lock", {76, 0, 0}, std::nullopt},
      {"Shift+keypad 0", {82, '0', kShift | kNum}, kKeypadFlag | 338},
      {"Ctrl+keypad *", {55, '*', kCtrl}, kKeypadFlag | 406},
      {"keypad Enter", {96, 13, 0}, kEnter},
      {"a key outside the list types its character", {86, '<', 0}, '<'},
      {"and one outside the internal set", {86, 0x142, 0}, kUnicodeFlag | 0x142},
      {"a modifier alone", {42, 0, kShift}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(translate_raw_key(c.press.evdev, c.press.code_point, c.press.mods), c.code) << c.what;
}

TEST(KeyTranslation, AltKeypadDigits) {
  // Alt + keypad 1 6 7, then Alt released: 167 with the Alt-digits flag.
  EXPECT_EQ(keys_of({{79, 0, kAlt | kNum}, {77, 0, kAlt | kNum}, {71, 0, kAlt | kNum}, {56, 0, kNum}}),
            std::vector<std::uint32_t>{kAltDigitsFlag | 167});
  // Kept modulo 256; a fourth digit starts a new number.
  EXPECT_EQ(keys_of({{80, 0, kAlt}, {81, 0, kAlt}, {81, 0, kAlt}, {56, 0, 0}}),
            std::vector<std::uint32_t>{kAltDigitsFlag | (233 % 256)});
  // The digits are 1, 2, 3 and 4: the fourth drops 123 and starts again, so 4 is left. Here the
  // other Alt key, 100, ends the number.
  EXPECT_EQ(keys_of({{79, 0, kAlt}, {80, 0, kAlt}, {81, 0, kAlt}, {75, 0, kAlt}, {100, 0, 0}}),
            std::vector<std::uint32_t>{kAltDigitsFlag | 4});
  // Alt released without digits gives nothing.
  EXPECT_TRUE(keys_of({{56, 0, kAlt}, {56, 0, 0}}).empty());
}

TEST(KeyNames, TableAndDisplayNames) {
  // The count is fixed here, so adding or removing a key name means changing this number too.
  EXPECT_EQ(key_name_count(), 214u);
  struct Case {
    std::uint32_t code;
    const char* shown;
  } cases[] = {
      {391, " Shift+F11"}, {324, " F10"},     {390, " F12"},      {315, " F1"},       {360, " Alt+F1"},
      {369, " Alt+F10"},   {286, " Alt+A"},   {376, " Alt+1"},    {1, " Ctrl+A"},     {404, " Ctrl+TB"},
      {431, " Shift+SN"},  {27, " ESC"},      {13, " CR"},        {990, " SPS"},      {750, " Ctrl+DW"},
      {5000, ""},
  };
  // A shown name starts with a blank, but a code without a name, such as 5000, gives an empty
  // string and not a lone blank.
  for (const auto& c : cases) EXPECT_EQ(key_display_name(c.code), c.shown) << c.code;
  // The lookup takes the short names: sfa is the key shown as Shift+F11. Lower case and a trailing
  // blank are accepted.
  EXPECT_EQ(key_code_of("sfa"), 391u);
  EXPECT_EQ(key_code_of("TB "), 9u);
}
