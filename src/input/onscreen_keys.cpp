// onscreen_keys.cpp — key caps of the on-screen keyboards.
#include "input/onscreen_keys.h"

#include "input/key_codes.h"
#include "input/key_queue.h"

namespace telun::input {
namespace {

// A cap's index times three is its place in the row, so every cap must keep its width, blanks
// included. A double backslash in the source is one character. The four Mez caps side by side each
// give a blank.
const std::vector<std::string> kKeyboard = {
    "EscSP SP F1 F2 F3 F4 SP F5 F6 F7 F8 SP F9 F10F11F12SP  \\  @ En ",
    " '  1  2  3  4  5  6  7  8  9  0  -  =  \\ BS SP InsHomPup",
    "TabSP  q  w  e  r  t  y  u  i  o  p  [  ] SP SP SP SP DelEndPdw",
    "SP SP  a  s  d  f  g  h  j  k  l  ;  ' EntSP SP SP SP SP SP SP ",
    "ShfSP  z  x  c  v  b  n  m  ,  .  / ShfSP SP SP SP SP  ^ SP SP ",
    "SP SP SP SP SP MezMezMezMezSP SP SP SP SP SP SP SP  <  v  > ",
};
const std::vector<std::string> kKeypad = {
    "Clr /  *  - ",
    " 7  8  9  + ",
    " 4  5  6  + ",
    " 1  2  3 Ent",
    " 0  0  . Ent",
};

std::string cap_at(const std::string& row, int cap) {
  // Past the end of the row the result is empty, which onscreen_cap_key turns into 0.
  const std::size_t at = static_cast<std::size_t>(cap) * 3;
  return at + 3 <= row.size() ? row.substr(at, 3) : std::string();
}

std::string shifted(const std::string& cap) {
  // The two strings pair up by position, so they must stay equally long: 2 is at index 1 and
  // becomes the @ at index 1. Letters are handled by the subtraction instead, q (113) to Q (81).
  static const std::string plain = "1234567890-=\\[];',./'", upper = "!@#$%^&*()_+|{}:\"<>?\"";
  std::string out = cap;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (const auto p = plain.find(c); p != std::string::npos) c = upper[p];
  }
  return out;
}

}  // namespace

std::vector<std::string> onscreen_rows(OnscreenPad pad, bool shift) {
  // The rows are copied, so shifting below does not alter the shared tables.
  std::vector<std::string> rows = pad == OnscreenPad::keypad ? kKeypad : kKeyboard;
  // The keypad ignores Shift. On the keyboard a leading blank marks a cap with a single character;
  // names such as "Tab" or "F1 " start with a letter and are left alone.
  if (shift && pad == OnscreenPad::keyboard)
    for (std::string& row : rows)
      for (std::size_t c = 0; c + 3 <= row.size(); c += 3)
        if (row[c] == ' ') row.replace(c, 3, shifted(row.substr(c, 3)));
  return rows;
}

std::uint32_t onscreen_cap_key(OnscreenPad pad, bool shift, int row, int cap) {
  // The rows are built again with the caller's Shift state, which must be the one the pad was
  // shown with: row 1, cap 2 is " 2 " and gives 50, with Shift " @ " and 64.
  const std::vector<std::string> rows = onscreen_rows(pad, shift);
  if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
  const std::string c = cap_at(rows[row], cap);
  struct Named {
    const char* cap;
    std::uint32_t key;
  };
  static constexpr Named kNamed[] = {
      {"Esc", kEscape}, {"Tab", kTab}, {"BS ", kBackspace}, {"Ent", kEnter}, {"Mez", ' '}, {"Ins", kIns},
      {"Del", kDel},    {"Hom", kHome}, {"End", kEnd},      {"Pup", kPgUp},  {"Pdw", kPgDn}, {"Clr", 403},
      {"F1 ", 315},     {"F2 ", 316},  {"F3 ", 317},       {"F4 ", 318},    {"F5 ", 319},   {"F6 ", 320},
      {"F7 ", 321},     {"F8 ", 322},  {"F9 ", 323},       {"F10", 324},    {"F11", 389},   {"F12", 390},
      {" ^ ", kUp},     {" v ", kDown}, {" < ", kLeft},     {" > ", kRight},
  };
  for (const Named& n : kNamed)
    if (c == n.cap) return n.key;
  if (c.size() == 3 && c[0] == ' ' && c[1] == ' ') return static_cast<unsigned char>(c[2]);
  // The character sits in the middle of its cap. Caps such as "Shf", "SP " and "En " begin with a
  // letter and have no entry in kNamed, so they end at 0.
  if (c.size() == 3 && c[0] == ' ' && c[2] == ' ' && c[1] != ' ') return static_cast<unsigned char>(c[1]);
  return 0;
}

OnscreenHooks& onscreen_hooks() {
  static OnscreenHooks h;
  return h;
}

namespace {

bool show_pad(OnscreenPad pad, int row, int col, int mode) {
  // An empty hook has to be ruled out here, since calling an empty std::function throws.
  if (mode == 0 || physical_key_used() || !onscreen_hooks().show) return false;
  // Mode 2 shows the shifted caps, other nonzero modes the plain ones. For the keypad both look
  // the same.
  onscreen_hooks().show(onscreen_rows(pad, mode == 2), row, col);
  return true;
}

}  // namespace

bool show_onscreen_keyboard(int row, int col, int mode) { return show_pad(OnscreenPad::keyboard, row, col, mode); }
bool show_onscreen_keypad(int row, int col, int mode) { return show_pad(OnscreenPad::keypad, row, col, mode); }

}  // namespace telun::input
