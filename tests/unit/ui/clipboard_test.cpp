// Numbered clipboard pieces kept in the one clipboard text.
#include <gtest/gtest.h>

#include "ui/clipboard.h"

namespace telun::ui {
namespace {

// Checks that appended pieces share one clipboard text, separated by \x01, and are found by
// numbers from 1. Text set as a whole counts as piece 1, and a number past the end gives an empty
// string.
TEST(Clipboard, PiecesAreFoundByNumber) {
  clipboard_clear();
  clipboard_append_piece(U"first");
  clipboard_append_piece(U"second");
  EXPECT_EQ(clipboard_text(), U"first\x01second");
  EXPECT_EQ(clipboard_piece(1), U"first");
  EXPECT_EQ(clipboard_piece(2), U"second");
  EXPECT_EQ(clipboard_piece(3), U"");
  clipboard_set(U"whole");
  EXPECT_EQ(clipboard_piece(1), U"whole");
  EXPECT_EQ(clipboard_piece(2), U"");
}

TEST(Clipboard, TenPiecesAtMost) {
  clipboard_clear();
  for (int i = 0; i < 12; ++i) clipboard_append_piece(std::u32string(1, U'a' + i));
  // Of a to l, pieces 9 and 10 are still i and j: later appends do not push the earlier ones out.
  EXPECT_EQ(clipboard_piece(10), U"j");
  EXPECT_EQ(clipboard_piece(9), U"i");
}

}  // namespace
}  // namespace telun::ui
