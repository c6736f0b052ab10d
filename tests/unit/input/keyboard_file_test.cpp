// Keyboard files: their lines, the loaded form and error 62.
#include <gtest/gtest.h>

#include "input/keyboard_file.h"

using namespace telun::input;

TEST(KeyboardFile, Entries) {
  KeyboardFile f;
  ASSERT_TRUE(f.parse("2 \xC5\r\n<315> help<13>\n< lt\n\nq <400>x\n"));
  EXPECT_EQ(f.text_of('2'), std::string_view("\xC5"));
  EXPECT_EQ(f.text_of(315), std::string_view("help\r"));
  EXPECT_EQ(f.text_of('<'), std::string_view("lt"));
  EXPECT_EQ(f.text_of('q'), std::string_view("\0\x90x", 3));  // a code above 256: 0, code - 256
  EXPECT_EQ(f.text_of('3'), std::nullopt);
  EXPECT_EQ(f.form().size(), 10000u);
}

TEST(KeyboardFile, Error62) {
  const char* bad[] = {
      "2x\n",                 // no blank after the key
      "<315 help\n",          // < without >
      "a <31\n",              // < without > in the text
      "<600> x\n",            // a key beyond the table
      "2\n",                  // nothing after the key
  };
  for (const char* text : bad) {
    KeyboardFile f;
    EXPECT_FALSE(f.parse(text)) << text;
  }
  std::string big;
  for (int k = 0; k < 20; ++k) big += "<" + std::to_string(300 + k) + "> " + std::string(200, 'x') + "\n";
  KeyboardFile f;
  EXPECT_FALSE(f.parse(big));  // texts past 3974 bytes
}

TEST(KeyboardFile, LayoutChoosesTheFile) {
  Keyboards& k = keyboards();
  k.loaded = {true, true, false};
  k.active = 0;
  int variant = 0;
  EXPECT_TRUE(apply_keyboard_layout("00000405", variant));
  EXPECT_EQ(k.active, 1);
  EXPECT_FALSE(apply_keyboard_layout("00000405", variant));
  EXPECT_FALSE(apply_keyboard_layout("0000041B", variant));  // no Slovak file: stays
  EXPECT_EQ(k.active, 1);
  EXPECT_TRUE(apply_keyboard_layout("00000419", variant));
  EXPECT_EQ(variant, 0x419);
  EXPECT_EQ(k.cycle(), 'C');
  EXPECT_EQ(k.cycle(), 'S');
  k = Keyboards{};
  EXPECT_EQ(k.cycle(), 'A');
}
