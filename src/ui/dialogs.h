// dialogs.h — the message box, the yes/no prompt and the calendar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telun::ui {

// Shows a message box (internal texts; code 18 in the text breaks the line) and returns the
// button in the Windows numbering: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
// icon 1 information, 2 exclamation, 3 question, 4 error; buttons 1 OK, 2 OK Cancel, 3 Retry
// Cancel, 4 Yes No, 5 Yes No Cancel, 6 Abort Retry Ignore (both clamped); default 1..4, 100 =
// default 1 without discarding the keys typed ahead afterwards.
int message_box(std::string_view caption, std::string_view text, int icon, int buttons, int default_button);

// A two-line window centred on the screen that waits for a, A, y, Y (yes: true) or n, N (no);
// other keys are ignored; a closed window answers no.
bool ask_yes_no(std::string_view line1, std::string_view line2);
// The same where Esc gives up: 1 yes, 0 no, -1 Esc (or a closed window).
int ask_yes_no_escape(std::string_view line1, std::string_view line2);

// The month view at screen cell (row, col) (negative: centred) starting at day number `date`
// (0: today); Enter returns the day number, Esc 0.
std::int64_t calendar(int row, int col, std::int64_t date);

// The Czech month names of the calendar, 1..12 (UTF-8).
const char* month_name(int month);

}  // namespace telun::ui
