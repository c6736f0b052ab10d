// Keyboard macro files and the key settings lists.
#include <gtest/gtest.h>

#include <cstdio>

#include "input/key_settings.h"
#include "input/keyboard_macros.h"
#include "platform/os/files.h"

using namespace telun;
using namespace telun::input;

// Plays macro text, records keys and plays them back, and checks the settings lists of the key
// sections. MacroPlayer::next() is called until it returns the end item, and what MacroRecorder
// writes is fed to a player again, so both must agree on one notation. The settings are global,
// which is why the last test ends by installing the defaults again.
TEST(KeyboardMacros, PlayingItems) {
  MacroPlayer p;
  std::string shown;
  p.show_text = [&](std::string_view t) { shown = t; };
  // The literal is split after \x01 and \x1a because F1 and the a of after would be read as more
  // hex digits. The line ends and the unknown XYZ give no item, TXT both shows hi and plays it as
  // keys, and \x1a ends the macro, so after is never played.
  p.start("ab\r\n\x01" "F1 \x01TIM05\x01REM a remark\r\n\x01TXT hi\r\n\x01XYZc\x01KEY* d\x01LDO\x1a" "after");
  std::vector<std::pair<int, std::uint32_t>> items;
  for (auto it = p.next(); it.kind != MacroPlayer::Item::end; it = p.next()) items.push_back({it.kind, it.code});
  const std::vector<std::pair<int, std::uint32_t>> want = {
      {0, 'a'}, {0, 'b'}, {0, 315}, {0, 'h'}, {0, 'i'}, {0, 'c'}, {1, '*'}, {0, 'd'}, {0, 423}};
  EXPECT_EQ(items, want);
  EXPECT_EQ(p.delay_tenths(), 5);
  EXPECT_EQ(shown, "hi");
  EXPECT_FALSE(p.playing());
}

TEST(KeyboardMacros, RecordedKeysPlayBack) {
  const std::string path = ::testing::TempDir() + "macro_record.txt";
  const std::vector<std::uint32_t> keys = {'x', 13, 315, 9, 286, 127, 0xE0000000 | 328, 0xE0000000 | '5', 750, 0x12345, ' '};
  {
    // The recorder is stopped and destroyed before its file is read back.
    MacroRecorder r;
    ASSERT_TRUE(r.start(path));
    for (std::uint32_t k : keys) r.record(k);
    r.stop(true);
  }
  std::string text;
  ASSERT_TRUE(os::read_file(path, text));
  MacroPlayer p;
  p.start(text);
  std::vector<std::uint32_t> played;
  for (auto it = p.next(); it.kind != MacroPlayer::Item::end; it = p.next()) played.push_back(it.code);
  // A keypad key plays back without its flag; a key without a name is not recorded.
  const std::vector<std::uint32_t> want = {'x', 13, 315, 9, 286, 127, 328, '5', 750, ' '};
  EXPECT_EQ(played, want);
  std::remove(path.c_str());
}

TEST(KeySettings, DefaultsAndFile) {
  shell::FunctionKeySettings none;
  install_key_settings(none);
  const auto& vst = key_settings("vst");
  ASSERT_EQ(vst.size(), 31u);
  EXPECT_EQ(vst[24], vst[9]);
  EXPECT_EQ(vst[25], vst[4]);
  EXPECT_EQ(vst[26], 0);
  EXPECT_EQ(vst[28], 331);
  EXPECT_EQ(key_settings("edi").size(), 96u);
  EXPECT_EQ(key_settings("edi")[0], 270);
  EXPECT_EQ(key_settings("menu")[19], 24);
  EXPECT_TRUE(key_settings("nothing").empty());

  shell::FunctionKeySettings file;
  file.from_file = true;
  // A list from the file starts at a place that depends on the section: the vst values 1 and 2
  // land at 10 and 11, the ded value at 12, the menu value at 0.
  file.sections["vst"] = {1, 2};
  file.sections["ded"] = {7};
  file.sections["menu"] = {99};
  install_key_settings(file);
  EXPECT_EQ(key_settings("vst")[10], 1);
  EXPECT_EQ(key_settings("vst")[11], 2);
  EXPECT_EQ(key_settings("vst")[24], 328);  // not derived with a file
  EXPECT_EQ(key_settings("ded")[12], 7);
  EXPECT_EQ(key_settings("menu")[0], 99);
  // Index 39 is the last that gird takes; 40 and an unknown section are refused with false.
  EXPECT_TRUE(set_key_setting("gird", 39, 5));
  EXPECT_FALSE(set_key_setting("gird", 40, 5));
  EXPECT_FALSE(set_key_setting("xyz", 0, 5));
  install_key_settings(none);
}
