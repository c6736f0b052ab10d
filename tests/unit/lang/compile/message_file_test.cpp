// message_file_test.cpp — building and reading message files, and the one the build installs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/compile/message_file.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

TEST(MessageFile, LayoutAndLookup) {
  // Three texts need four offsets of two bytes, low byte first. "first" runs from 8 to 13, the
  // empty text from 13 to 13 and "third" from 13 to 18, so each text ends where the next begins.
  const MessageBuild built = build_message_file({"first", "", "third"});
  ASSERT_TRUE(built.fits);
  // Offsets: 2j + 2 = 8, then the end of each text.
  EXPECT_EQ(built.bytes, std::string("\x08\x00\x0D\x00\x0D\x00\x12\x00" "firstthird", 18));
  MessageFile file;
  ASSERT_TRUE(file.load(built.bytes));
  EXPECT_EQ(file.count(), 3u);
  EXPECT_EQ(file.text(1), "first");
  EXPECT_EQ(file.text(2), "");
  EXPECT_EQ(file.text(3), "third");
  // Numbers start at 1. A number outside the table gives no value, which differs from the empty
  // text of number 2.
  EXPECT_EQ(file.text(0), std::nullopt);
  EXPECT_EQ(file.text(4), std::nullopt);
}

TEST(MessageFile, LongLinesAreCutAndReported) {
  const MessageBuild built = build_message_file({std::string(70, 'a'), "b"});
  // Cut lines are reported by number from 1, and the text after a cut one must still be found at
  // its right place.
  EXPECT_EQ(built.cut_lines, std::vector<int>{1});
  MessageFile file;
  ASSERT_TRUE(file.load(built.bytes));
  EXPECT_EQ(file.text(1), std::string(kMaxMessageBytes, 'a'));
  EXPECT_EQ(file.text(2), "b");
}

TEST(MessageFile, MalformedTablesAreRefused) {
  MessageFile file;
  // In order: no bytes, half an offset, a table said to be longer than the file, a text ending
  // past the file, and offsets that go backwards (7, then 6). The sizes all differ, so the printed
  // size tells which one failed.
  for (const std::string& bad : {std::string(), std::string("\x01", 1), std::string("\x09\x00", 2),
                                std::string("\x04\x00\x09\x00", 4), std::string("\x06\x00\x07\x00\x06\x00x", 7)})
    EXPECT_FALSE(file.load(bad)) << bad.size();
}

TEST(MessageFile, InstalledFileHasTheErrorTexts) {
  MessageFile file;
  ASSERT_TRUE(file.load_file(TELUN_BINARY_DIR "/src/app/chb."));
  for (int n : {1, 6, 23, 32, 106, 111, 170, 221, 318, 446, 603, 604}) {
    const auto text = file.text(n);
    ASSERT_TRUE(text.has_value()) << n;
    EXPECT_FALSE(text->empty()) << n;
  }
  // Texts are stored in the internal encoding and must be converted before they can equal a UTF-8
  // literal.
  EXPECT_EQ(os::internal_to_utf8(*file.text(446)), "Člen knihovny nenalezen");
}

}  // namespace
}  // namespace telun::lang
