// toolbar_model_test.cpp — the toolbar's layouts, tooltips, enable flags and the colour count.
#include "platform/qt/toolbar_model.h"

#include <gtest/gtest.h>

#include "platform/qt/info_boxes.h"

namespace telun::platform {
namespace {

// Checks the toolbar's tables and text helpers as plain data, without opening a window. Layout
// letters give lists of button names, a name leads to its button, and the button to its picture
// and tooltip, while ToolbarCommands turns command numbers into key codes. The helper here joins a
// layout into one string, with a space after each name, so that a whole layout is compared at
// once.
std::string joined(char layout) {
  std::string out;
  for (std::string_view b : toolbar_layout(layout)) out += std::string(b) + " ";
  return out;
}

TEST(Toolbar, SixLayoutsBeginWithThePopupAndAGap) {
  // The expected strings end in a space because joined() puts one after the last name too.
  const std::pair<char, const char*> cases[] = {
      {'A', "TELUN SPACE HELP HELPA HELPC SPACE CUT COPY PASTE SPACE PSCR GPSCR SPACE KALK UNIK "},
      {'B', "TELUN SPACE HELP HELPA HELPC SPACE CUT COPY PASTE SPACE PSCR GPSCR SPACE KALK KLA NUM ENTER UNIK "},
      {'C', "TELUN SPACE HELP HELPA SPACE CUT COPY PASTE SPACE TPSCR GPSCR SPACE KALK UNIK "},
      {'D', "TELUN SPACE HELP HELPA HELPC SPACE F2 CUT COPY PASTE SPACE PSCR GPSCR SPACE KALK HLEDEJ DALSI ZPET UNIK "},
      {'E', "TELUN SPACE HELP HELPA HELPC SPACE F2 CUT COPY PASTE SPACE PSCR GPSCR SPACE KALK KLA NUM ENTER HLEDEJ DALSI ZPET UNIK "},
      {'F', "TELUN SPACE HELP HELPA HELPC SPACE F2 CUT COPY PASTE SPACE TPSCR GPSCR SPACE KALK HLEDEJ DALSI ZPET UNIK "},
  };
  for (const auto& [layout, buttons] : cases) EXPECT_EQ(joined(layout), buttons) << layout;
}

TEST(Toolbar, EveryButtonOfEveryLayoutHasAPictureInBothSizes) {
  // TELUN is let through by name; any other entry, SPACE included, must be known to
  // toolbar_button.
  for (char layout = 'A'; layout <= 'F'; ++layout)
    for (std::string_view b : toolbar_layout(layout)) EXPECT_TRUE(b == "TELUN" || toolbar_button(b)) << b;
  // The larger size adds a 2 to the button's name, so F2 gives F22.png, which is not a picture of
  // an F22 key.
  EXPECT_EQ(picture_file("F2", true), "F22.png");
  EXPECT_EQ(picture_file("HELP", true), "HELP2.png");
  EXPECT_EQ(picture_file("HELP", false), "HELP.png");
}

TEST(Toolbar, TooltipLinesBreakAtTildes) {
  EXPECT_EQ(tooltip_lines(tooltip_text(3)), " <Ctrl F1> nápověda\n - příkazů\n - uživatelská");
  // A doubled tilde stands for one literal tilde and a single one breaks the line, so the pairs
  // must be recognised first.
  EXPECT_EQ(tooltip_lines("a~~b~c"), "a~b\nc");
  EXPECT_EQ(tooltip_text(toolbar_button("UNIK")->tooltip), " <Esc>");
  EXPECT_EQ(tooltip_text(99), "");
}

TEST(Toolbar, CommandsSendTheirKeysUnlessDisabled) {
  ToolbarCommands commands;
  // A key of 0 means that the command sends none, as for 22, 4 and 30.
  const std::pair<int, std::uint32_t> keys[] = {{7, 315}, {8, 360}, {9, 350}, {10, 316}, {11, 24}, {12, 15},
                                                {13, 22}, {16, 324}, {17, 27}, {18, 288}, {19, 294}, {20, 12},
                                                {24, 13}, {22, 0}, {4, 0}, {30, 0}};
  for (const auto& [command, key] : keys) EXPECT_EQ(commands.key_of(command), key) << command;
  // Disabling hides the key behind 0 without forgetting it: 315 is back once the command is
  // enabled.
  commands.set_enabled(7, false);
  EXPECT_EQ(commands.key_of(7), 0u);
  commands.set_enabled(7, true);
  EXPECT_EQ(commands.key_of(7), 315u);
}

TEST(InfoBoxes, ColourCountAndLines) {
  // 32 bits count as 24, since the extra byte adds no colours: 2 to the power 24 is 16777216.
  const std::pair<int, long> counts[] = {{4, 16}, {8, 256}, {16, 65536}, {24, 16777216}, {32, 16777216}};
  for (const auto& [bits, count] : counts) EXPECT_EQ(color_count(bits), count) << bits;
  const std::string text = system_info_text("Linux 6.1", 24, 1280, 1024);
  // rfind with position 0 is a test for a prefix; the text after the last label is left out of the
  // comparison.
  EXPECT_EQ(text.rfind("Linux 6.1\nPočet barev 16777216\nRozlišení 1280x1024\nTL Sestaven: ", 0), 0u) << text;
}

}  // namespace
}  // namespace telun::platform
