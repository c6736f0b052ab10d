// The init file: where it is looked for and what its lines set.
#include <gtest/gtest.h>

#include "shell/init_file.h"

using namespace telun::shell;

// Checks the candidate names for the init file and then the parser, which reads its text by
// position: colours, precision, key sections, home directory, search path and data path. A
// character table may come before the colours and a palette after them. Parsing writes into a
// RunConfig that already holds values, so several tests look at what a short or empty line leaves
// unchanged.
TEST(InitFile, NamesTriedInOrder) {
  RunConfig c;
  c.screen_width = 1366;
  c.screen_height = 768;
  const auto names = init_candidates(c, "/h/");
  ASSERT_GE(names.size(), 5u);
  // Width and height take four digits each, so 768 is written 0768; the width 1366 falls in the
  // 1280 step and gives the extension 128.
  EXPECT_EQ(names[0], "/h/13660768.i5w");
  EXPECT_EQ(names[1], "/h/init5w.128");  // before "init5w"
  EXPECT_EQ(names[3], "/h/init5w");
  EXPECT_EQ(names[4], "/h/init4w");

  c.init_name_given = true;  // a name on the command line skips the width-specific file
  EXPECT_EQ(init_candidates(c, "/h/").size(), 4u);
}

// A width takes the code of the nearest step not above it: 1899 still gives 160 and 1900 gives
// 190. Below 640 there is no code.
TEST(InitFile, WidthCodes) {
  struct Case {
    int width;
    const char* code;
  } cases[] = {{2560, "190"}, {1900, "190"}, {1899, "160"}, {1600, "160"}, {1280, "128"}, {1024, "102"},
               {1020, "102"}, {800, "080"}, {640, "064"}, {639, ""}};
  for (const auto& c : cases) EXPECT_EQ(width_code(c.width), c.code) << c.width;
  EXPECT_EQ(resolution_init_name(1024, 768), "10240768.i5w");
}

TEST(InitFile, FullContent) {
  const char* text =
      ":::1,2,3, 4,5,6\r\n"
      "7 15 $mb=31 112,\r\n"
      "48 !\r\n"
      "0 0 0 255 255 255 10 20 30 40 50 60 -7 /\r\n"
      "F8  ::pw5 kc,zz1\r\n"
      "315 316 /\r\n"
      "/\r\n"
      "328 /\r\n"
      "D:\\apps\\\r\n"
      "D:\\apps\\;\\wintelun;\r\n"
      "E:\\data\\\r\n";
  RunConfig c;
  std::string error;
  ASSERT_TRUE(parse_init_text(text, c, error)) << error;
  EXPECT_EQ(c.char_table.size(), 2u);
  // The list runs on over the line end to 48, and $mb=31 goes to color_slots without taking a
  // place among the plain colours.
  EXPECT_EQ(c.colors, (std::vector<int>{7, 15, 112, 48}));
  ASSERT_EQ(c.color_slots.size(), 1u);
  EXPECT_EQ(c.color_slots[0].slot, "mb");
  EXPECT_EQ(c.color_slots[0].value, 31);
  // Six numbers make one palette entry, so twelve give two; the -7 after them is stored as 7 in
  // the second.
  ASSERT_EQ(c.palette.size(), 2u);
  EXPECT_EQ(c.palette[1].rgb[5], 60);
  EXPECT_EQ(c.palette[1].extra, 7);
  EXPECT_EQ(c.precision, 8);
  EXPECT_TRUE(c.floating_point);
  EXPECT_EQ(c.named_options.at("pw"), "5");
  EXPECT_EQ(c.named_options.at("kc"), "");
  EXPECT_EQ(c.named_options.count("zz"), 0u);  // not an init option
  // The section holding nothing but a slash still counts, which keeps the sections after it in
  // position.
  EXPECT_EQ(c.key_sections.size(), 3u);
  EXPECT_EQ(c.home_dir, "D:\\apps\\");
  // The semicolon at the end adds no empty directory.
  EXPECT_EQ(c.search_path, (std::vector<std::string>{"D:\\apps\\", "\\wintelun"}));
  EXPECT_EQ(c.data_path, "E:\\data\\");
}

// Odd digits drop to the even one below, so 5 gives 4 and 9 gives 8; a missing or unreadable digit
// gives 4. A leading F in either case turns floating point on.
TEST(InitFile, PrecisionDigit) {
  struct Case {
    const char* line;
    int precision;
    bool floating;
  } cases[] = {{" 4", 4, false}, {" 5", 4, false}, {" 6", 6, false}, {" 7", 6, false}, {" 9", 8, false},
               {"F6", 6, true},  {" x", 4, false}, {"", 4, false},   {"f8::pw", 8, true}};
  for (const auto& c : cases) {
    RunConfig r;
    std::string error;
    // Colours closed by a slash are followed directly by the precision line, with no palette
    // between.
    ASSERT_TRUE(parse_init_text(std::string("/\n") + c.line + "\n", r, error));
    EXPECT_EQ(r.precision, c.precision) << c.line;
    EXPECT_EQ(r.floating_point, c.floating) << c.line;
  }
}

TEST(InitFile, MoreThanFiftyColoursIsAnError) {
  std::string fifty, fifty_one;
  for (int i = 0; i < 50; ++i) fifty += std::to_string(i) + " ";
  fifty_one = fifty + "50 ";
  RunConfig ok, bad;
  std::string error;
  // Exactly fifty still pass, and a text that ends after the colours is accepted.
  EXPECT_TRUE(parse_init_text(fifty + "/\n", ok, error));
  EXPECT_EQ(ok.colors.size(), 50u);
  EXPECT_FALSE(parse_init_text(fifty_one + "/\n", bad, error));
  EXPECT_EQ(error, "Mnoho barev - nad 50!");
}

TEST(InitFile, EmptyHomeLineKeepsHome) {
  RunConfig c;
  c.home_dir = "C:\\keep\\";
  std::string error;
  // The three slashes after the precision are the key sections; the empty line after them stands
  // where the home directory belongs.
  ASSERT_TRUE(parse_init_text("/\n 4\n/\n/\n/\n\n\\x;\n", c, error));
  EXPECT_EQ(c.home_dir, "C:\\keep\\");
  EXPECT_EQ(c.search_path, std::vector<std::string>{"\\x"});
}
