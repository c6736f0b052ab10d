// The line input field's commands over its content, key by key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/clipboard.h"
#include "ui/field_editor.h"
#include "ui/field_keys.h"

namespace telun::ui {
namespace {

// Drives a FieldEditor key by key and checks its text, cursor and the FieldStep that says whether
// the field is left. Most behaviour sits in one table, run as a parameterised test that builds the
// setup from a row, feeds the keys and stops at the first step other than stay. Separate tests
// cover the clipboard, whose services are replaced by a local string, and cursor movement in a
// wrapped field. Keys are plain numbers, with control keys and letters in the same range.
constexpr unsigned kLeft = 331, kRight = 333, kEnter = 13, kTab = 9, kCtrlK = 11, kCtrlDel = 403, kDel = 339,
                   kBs = 8, kIns = 338, kCtrlU = 21, kCtrlV = 22, kCtrlX = 24, kCtrlC = 3, kAltB = 304,
                   kAltK = 293, kHome = 327, kEnd = 335, kUp = 328, kDown = 336, kF6 = 320;

// Widens char by char without decoding, so it suits ASCII and control characters only; narrow has
// the same limit.
std::u32string u32(std::string_view s) { return std::u32string(s.begin(), s.end()); }
std::string narrow(const std::u32string& s) { return std::string(s.begin(), s.end()); }

struct Case {
  const char* name;
  const char* content;        // padded with blanks to length
  int length;
  const char* picture;        // '.' fixed, anything else editable; "" none
  bool edges;
  // Goes through first_key, not key: in first_key_empties the 7 replaces the old text instead of
  // being inserted.
  unsigned first;             // first key, 0 none
  int start;                  // cursor start, -1 none
  std::vector<unsigned> keys;
  const char* want;           // content, trailing blanks cut
  int want_cursor;            // -1: not checked
  FieldStep want_step;
};

// Fixed places are skipped while typing: eight digits in the picture with dots at 2 and 5 give
// 12.34.5678 and leave the cursor at 10. In typing_replaces_selection the marked cd gives way to
// x, so abcdef becomes abxef with the cursor at 3.
const Case kCases[] = {
    {"ctrl_k_keeps_what_is_before", "abc", 10, "", false, 0, 1, {kCtrlK}, "a", 1, FieldStep::stay},
    {"ctrl_del_empties", "abc", 10, "", false, 0, 1, {kCtrlDel}, "", 0, FieldStep::stay},
    {"typing_replaces_selection", "abcdef", 10, "", false, 0, 2, {kAltB, kRight, kRight, kAltK, 'x'}, "abxef", 3,
     FieldStep::stay},
    {"first_key_empties", "old text", 10, "", false, '7', -1, {}, "7", 1, FieldStep::stay},
    {"left_at_start_leaves_at_edges", "abc", 10, "", true, 0, -1, {kLeft}, "abc", 0, FieldStep::leave},
    {"left_at_start_stays_otherwise", "abc", 10, "", false, 0, -1, {kLeft}, "abc", 0, FieldStep::stay},
    {"ctrl_u_enter_enters_nothing", "", 10, "", false, 0, -1, {kCtrlU, kEnter}, "", 0, FieldStep::stay},
    {"ctrl_u_letter_enters_control", "", 10, "", false, 0, -1, {kCtrlU, 'a'}, "\x01", 1, FieldStep::stay},
    {"picture_keeps_fixed_places", "", 10, "  .  .    ", false, 0, -1, {'1', '2', '3', '4', '5', '6', '7', '8'},
     "12.34.5678", 10, FieldStep::stay},
    {"picture_tab_to_next_group", "", 10, "  .  .    ", false, 0, 0, {kTab}, "  .  .", 3, FieldStep::stay},
    {"picture_refuses_delete", "12.34.5678", 10, "  .  .    ", false, 0, 0, {kDel, kBs}, "12.34.5678", 0,
     FieldStep::stay},
    {"full_field_refuses_key", "abcde", 5, "", false, 0, -1, {kEnd, 'x'}, "abcde", 5, FieldStep::stay},
    {"insert_pushes_right_overwrite_replaces", "abc", 5, "", false, 0, 0, {'x', kIns, 'y'}, "xybc", 2,
     FieldStep::stay},
    {"delete_and_backspace", "abcd", 8, "", false, 0, 1, {kDel, kBs}, "cd", 0, FieldStep::stay},
    {"backspace_at_start_does_nothing", "abcd", 8, "", false, 0, 0, {kBs}, "abcd", 0, FieldStep::stay},
    {"home_end", "ab cd", 8, "", false, 0, 2, {kEnd, 'x', kHome, 'y'}, "yab cdx", 1, FieldStep::stay},
    {"enter_leaves", "abc", 8, "", false, 0, -1, {kEnter}, "abc", -1, FieldStep::leave},
    {"escape", "abc", 8, "", false, 0, -1, {27}, "abc", -1, FieldStep::escape},
    {"tab_leaves_without_picture", "abc", 8, "", false, 0, -1, {kTab}, "abc", -1, FieldStep::leave},
    {"function_key_leaves_at_edges", "abc", 8, "", true, 0, -1, {321}, "abc", -1, FieldStep::leave},
    {"function_key_ignored_otherwise", "abc", 8, "", false, 0, -1, {321}, "abc", 0, FieldStep::stay},
    {"other_case", "abc", 8, "", false, 0, 0, {kF6, kF6}, "ABc", 2, FieldStep::stay},
    {"select_all_and_type", "abc", 8, "", false, 0, 1, {1, 'z'}, "z", 1, FieldStep::stay},
    {"up_down_leave_single_row_at_edges", "abc", 8, "", true, 0, -1, {kDown}, "abc", -1, FieldStep::leave},
    {"up_down_nothing_single_row", "abc", 8, "", false, 0, 1, {kUp, kDown}, "abc", 1, FieldStep::stay},
};

class FieldEditorCases : public ::testing::TestWithParam<Case> {};

TEST_P(FieldEditorCases, Keys) {
  const Case& c = GetParam();
  FieldSetup setup;
  // One flag for each picture character; an empty picture leaves the vector empty, which means a
  // field without fixed places.
  for (const char* p = c.picture; *p; ++p) setup.fixed.push_back(*p == '.');
  setup.leave_at_edges = c.edges;
  std::u32string text = u32(c.content);
  // The text has the field's full length from the start, since the editor is given no other
  // length.
  text.resize(static_cast<std::size_t>(c.length), U' ');
  if (!setup.fixed.empty())
    for (std::size_t i = 0; i < text.size(); ++i)
      if (setup.fixed[i]) text[i] = U'.';
  FieldServices services;
  // Stands in for the case conversion behind F6, whose code 320 arrives as op; other characters
  // come back unchanged.
  services.convert = [](char32_t ch, int op) -> char32_t {
    if (op == 320 && ch >= U'a' && ch <= U'z') return ch - 32;
    return ch;
  };
  FieldEditor ed(text, setup, services);
  if (c.start >= 0) ed.set_cursor(c.start);
  if (c.first) ed.first_key(c.first);
  FieldStep step = FieldStep::stay;
  for (const unsigned k : c.keys) {
    // Only the last step is kept, and keys after a leave or escape are not sent, as the field
    // would be closed by then.
    step = ed.key(k);
    if (step != FieldStep::stay) break;
  }
  std::string got = narrow(ed.text());
  // For an all-blank field the search gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased as wanted.
  got.erase(got.find_last_not_of(' ') + 1);
  EXPECT_EQ(got, c.want);
  if (c.want_cursor >= 0) {
    EXPECT_EQ(ed.cursor(), c.want_cursor);
  }
  EXPECT_EQ(step, c.want_step);
}

// The row names become test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, FieldEditorCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Paste, cut and copy through the clipboard services.
TEST(FieldEditor, ClipboardCommands) {
  // Both services capture this string by reference, so a cut or copy shows up here and a later
  // paste would read it.
  std::u32string clip = u32("a\tb\x01" "c");
  FieldServices services;
  services.clipboard_text = [&] { return clip; };
  services.set_clipboard = [&](const std::u32string& t) { clip = t; };
  FieldEditor ed(std::u32string(10, U' '), {}, services);
  ed.key(kCtrlV);
  // The tab is pasted as a blank, while the \x01 between pieces is kept.
  EXPECT_EQ(narrow(ed.text()).substr(0, 5), "a b\x01" "c");
  ed.key(kHome);
  ed.key(kAltB);
  ed.key(kRight);
  ed.key(kRight);
  ed.key(kAltK);
  ed.key(kCtrlX);
  // Two steps right from the start mark the a and the blank; the blank is cut along with it and
  // the rest moves to the front.
  EXPECT_EQ(narrow(clip), "a ");
  EXPECT_EQ(narrow(ed.text()).substr(0, 3), "b\x01" "c");
  ed.key(1);
  ed.key(kCtrlC);
  // Select all and copy leave out the blanks that pad the field to 10, although the cut above kept
  // its blank.
  EXPECT_EQ(narrow(clip), "b\x01" "c");
}

// A wrapped field: Up and Down keep the screen column; the first row starts further right.
TEST(FieldEditor, WrappedRowsMoveByScreenColumn) {
  FieldSetup setup;
  setup.first_row = 4;   // columns 6..9 of a 10-column row
  setup.row_width = 10;
  // 24 characters fill rows of 4, 10 and 10, which start at positions 0, 4 and 14.
  FieldEditor ed(std::u32string(24, U'x'), setup, {});
  ed.set_cursor(1);      // screen column 7
  ed.key(kDown);
  // Column 7 of the second row is position 4 + 7 = 11; the third row gives 14 + 7 = 21, and two
  // steps up return to 1.
  EXPECT_EQ(ed.cursor(), 4 + 7);
  ed.key(kDown);
  EXPECT_EQ(ed.cursor(), 14 + 7);
  ed.key(kUp);
  ed.key(kUp);
  EXPECT_EQ(ed.cursor(), 1);
}

}  // namespace
}  // namespace telun::ui
