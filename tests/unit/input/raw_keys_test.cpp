// raw_keys_test.cpp — physical keys, their text and modifiers as key codes.
#include "input/raw_keys.h"

#include <gtest/gtest.h>

namespace telun::input {
namespace {

// Runs a table of physical keys through translate_raw_key(), each row giving the evdev number, the
// typed text, the modifiers and the code expected, with 0 for a key that gives none, such as Shift
// alone.
struct RawCase {
  std::uint32_t evdev;
  char32_t text;
  unsigned modifiers;
  std::uint32_t code;
};

// Text decides for a plain key: 72 is 328 without text and '8' with it. Alt or Ctrl alone goes by
// the key, so Ctrl+X is 24 whether the text is 0x18 or x, but with both held the text counts again
// and á gives 0xC1.
TEST(RawKeys, TranslatesKeysTheProgramsRead) {
  const RawCase cases[] = {
      {30, 'a', 0, 'a'},              {30, 'A', kRawShift, 'A'},      {28, '\r', 0, 13},
      {1, 0x1B, 0, 27},               {14, 8, 0, 8},                  {15, '\t', 0, 9},
      {15, 0, kRawShift, 271},        {59, 0, 0, 315},                {59, 0, kRawCtrl, 350},
      {59, 0, kRawAlt, 360},          {68, 0, 0, 324},                {88, 0, 0, 390},
      {103, 0, 0, 328},               {108, 0, 0, 336},               {105, 0, kRawCtrl, 371},
      {102, 0, 0, 327},               {107, 0, 0, 335},               {104, 0, 0, 329},
      {109, 0, 0, 337},               {110, 0, 0, 338},               {111, 0, 0, 339},
      {32, 0, kRawAlt, 288},          {38, 'l', kRawAlt, 294},        {45, 0x18, kRawCtrl, 24},
      {45, 'x', kRawCtrl, 24},        {2, '1', kRawAlt, 376},         {72, 0, 0, 328},
      {72, '8', 0, '8'},              {18, U'é', 0, 0xD7},            {42, 0, kRawShift, 0},
      {30, U'á', kRawCtrl | kRawAlt, 0xC1},
  };
  for (const RawCase& c : cases)
    EXPECT_EQ(translate_raw_key(c.evdev, c.text, c.modifiers), c.code)
        << "evdev " << c.evdev << " text " << static_cast<std::uint32_t>(c.text) << " modifiers " << c.modifiers;
}

}  // namespace
}  // namespace telun::input
