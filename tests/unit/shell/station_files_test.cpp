// The history file layout and the input history rule.
#include <gtest/gtest.h>

#include "shell/station_files.h"

using namespace telun::shell;

// Checks how a station's history is packed with its window rectangle, how input history is kept
// within its limit, and how a station number is put into a file name. Packing and parsing are
// tested as a pair through two RunConfig objects, while the history rule works on a plain string.
TEST(HistoryFile, RoundTripWithRectangle) {
  RunConfig c;
  c.history = "dir\r\ncd x\r\n";
  c.window_rect = {10, 20, 1034, 788};
  const std::string bytes = history_file_bytes(c);
  // The tail is four rectangle values of 4 bytes and two zero bytes, 18 in all.
  ASSERT_EQ(bytes.size(), c.history.size() + 18);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
  // The third value starts 8 bytes into the tail, low byte first: 1034 & 0xFF is 10.
  EXPECT_EQ(static_cast<unsigned char>(bytes[c.history.size() + 8]), 1034 & 0xFF);
  RunConfig back;
  parse_history_file(bytes, back);
  EXPECT_TRUE(back.has_window_rect);
  EXPECT_EQ(back.history, c.history);
  EXPECT_EQ(back.window_rect, c.window_rect);
}

TEST(HistoryFile, WithoutTrailingZerosAllIsHistory) {
  RunConfig c;
  // The tail has the full 18 bytes but ends in ab, so it must not be taken for a rectangle.
  const std::string bytes = std::string("old history\r\n") + std::string(16, '\x01') + "ab";
  parse_history_file(bytes, c);
  EXPECT_FALSE(c.has_window_rect);
  EXPECT_EQ(c.history, bytes);
}

TEST(InputHistory, DropsWholeLinesFromTheFront) {
  std::string h;
  add_history_line(h, std::string(2000, 'a'));
  add_history_line(h, std::string(2000, 'b'));
  EXPECT_EQ(h.size(), 4004u);
  add_history_line(h, "c");  // 4007 > 4096? no: fits
  EXPECT_EQ(h.size(), 4007u);
  add_history_line(h, std::string(100, 'd'));  // the 'a' line goes
  EXPECT_EQ(h.substr(0, 1), "b");
  // Adding 102 to 4007 gives 4109, over 4096; dropping the 2002 bytes of the a line leaves 2107.
  EXPECT_EQ(h.size(), 2002u + 3u + 102u);
  add_history_line(h, "secret", true);  // masked input is never kept
  EXPECT_EQ(h.find("secret"), std::string::npos);

  // With no line end to cut at, the whole old text goes.
  std::string no_line_end(4000, 'x');
  add_history_line(no_line_end, std::string(200, 'y'));
  EXPECT_EQ(no_line_end, std::string(200, 'y') + "\r\n");
}

TEST(StationNames, ThreeDigitField) {
  EXPECT_EQ(station_file_name("atp000.his", 7), "atp007.his");
  EXPECT_EQ(station_file_name("menxxx.xmn", 42), "men042.xmn");
  EXPECT_EQ(station_file_name("telunxxx.tmp", 999), "telun999.tmp");
}
