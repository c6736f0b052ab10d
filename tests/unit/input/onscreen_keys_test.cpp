// The caps of the on-screen keyboards and the keys they give.
#include <gtest/gtest.h>

#include "input/key_codes.h"
#include "input/onscreen_keys.h"

using namespace telun::input;

// Checks the captions of the on-screen pads and the key that each cap gives. A row string holds
// three characters for each cap, so cap n starts at character 3 * n, and both functions must count
// caps the same way.
TEST(OnscreenKeys, Caps) {
  const auto rows = onscreen_rows(OnscreenPad::keyboard, false);
  EXPECT_EQ(rows[0], "EscSP SP F1 F2 F3 F4 SP F5 F6 F7 F8 SP F9 F10F11F12SP  \\  @ En ");
  EXPECT_EQ(rows[1], " '  1  2  3  4  5  6  7  8  9  0  -  =  \\ BS SP InsHomPup");
  EXPECT_EQ(onscreen_rows(OnscreenPad::keyboard, true)[2].substr(6, 6), " Q  W ");
  struct Case {
    OnscreenPad pad;
    bool shift;
    // Cap 16 of row 0 starts at character 48, which is F12 and gives 390. An SP cap takes up a
    // number but gives 0, as do a row or cap outside the pad.
    int row, cap;
    std::uint32_t key;
  } cases[] = {
      {OnscreenPad::keyboard, false, 0, 0, kEscape}, {OnscreenPad::keyboard, false, 0, 1, 0},
      {OnscreenPad::keyboard, false, 0, 16, 390},    {OnscreenPad::keyboard, false, 1, 1, '1'},
      {OnscreenPad::keyboard, true, 1, 1, '!'},      {OnscreenPad::keyboard, false, 1, 14, kBackspace},
      {OnscreenPad::keyboard, false, 2, 2, 'q'},     {OnscreenPad::keyboard, true, 2, 2, 'Q'},
      {OnscreenPad::keyboard, false, 2, 18, kDel},   {OnscreenPad::keypad, false, 0, 0, 403},
      {OnscreenPad::keypad, false, 3, 3, kEnter},    {OnscreenPad::keypad, false, 4, 2, '.'},
      {OnscreenPad::keyboard, false, 9, 0, 0},       {OnscreenPad::keyboard, false, 0, 99, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(onscreen_cap_key(c.pad, c.shift, c.row, c.cap), c.key) << c.row << "," << c.cap;
}
