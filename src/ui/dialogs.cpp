// dialogs.cpp — message boxes through the host, the yes/no prompt and the calendar on the
// character screen.
#include "ui/dialogs.h"

#include <algorithm>
#include <ctime>

#include "lang/value/day_numbers.h"
#include "lang/vm/interactive.h"
#include "platform/host.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "screen/text_writer.h"
#include "screen/windows.h"

namespace telun::ui {
namespace {

// Message boxes are translated into a request to the host, while the yes/no prompt and the
// calendar draw in a framed window of their own and read keys in a loop until one ends it. The
// window object restores the earlier window on every return path. A read that yields no key ends
// these loops just as Esc does, so a closed input cannot hang them.
constexpr unsigned kEnter = 13, kEscape = 27, kLeft = 331, kRight = 333, kUp = 328, kDown = 336,
                   kPageUp = 329, kPageDown = 337;
constexpr char kLineBreak = 18;

// A framed window of internal text lines, closed when it goes out of scope.
class TextBox {
 public:
  // The current window's number is taken in the initializer list, before the new window opens and
  // becomes current, because the destructor has to select it again. A negative number means that
  // the window did not open.
  TextBox(int top, int left, int height, int width, std::string title = {})
      : previous_(screen::current_window_number()) {
    screen::WindowLayout layout;
    layout.top = top, layout.left = left, layout.height = height, layout.width = width;
    layout.frame_style = 2;
    layout.attribute = screen::current_window().attribute;
    layout.title = {std::move(title), 1};
    number_ = screen::open_window(layout);
  }
  ~TextBox() {
    if (number_ >= 0) screen::close_windows_down_to(number_);
    screen::select_window(previous_);
  }
  bool open() const { return number_ >= 0; }
  // Attribute 0 stands for the current window's own attribute, so it cannot be asked for as a
  // colour.
  void line(int row, std::string_view text, std::uint16_t attribute = 0) {
    screen::write_text(row, 0, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       attribute ? attribute : screen::current_window().attribute, 0, screen::kModeKeepPosition);
  }

 private:
  int previous_, number_ = -1;
};

// Swaps the two low nibbles and keeps the high byte: 0x071F becomes 0x07F1.
std::uint16_t inverse(std::uint16_t a) {
  return static_cast<std::uint16_t>((a & 0xFF00) | ((a & 0x0F) << 4) | ((a >> 4) & 0x0F));
}

}  // namespace

int message_box(std::string_view caption, std::string_view text, int icon, int buttons, int default_button) {
  platform::MessageBox box;
  // The caption and the text are cut before the conversion, so the limits count internal bytes,
  // not UTF-8 bytes.
  box.caption = os::internal_to_utf8(caption.substr(0, 80));
  std::string body(text.substr(0, 4096));
  std::replace(body.begin(), body.end(), kLineBreak, '\n');
  box.text = os::internal_to_utf8(body);
  static constexpr platform::MessageIcon kIcons[] = {platform::MessageIcon::information,
                                                      platform::MessageIcon::warning,
                                                      platform::MessageIcon::question, platform::MessageIcon::error};
  // The table follows the argument's numbering from 1. Out-of-range values take the nearest entry:
  // 0 gives information, 9 gives error.
  box.icon = kIcons[std::clamp(icon, 1, 4) - 1];
  static constexpr platform::MessageButtons kButtons[] = {
      platform::MessageButtons::ok,      platform::MessageButtons::ok_cancel,
      platform::MessageButtons::retry_cancel, platform::MessageButtons::yes_no,
      platform::MessageButtons::yes_no_cancel, platform::MessageButtons::abort_retry_ignore};
  box.buttons = kButtons[std::clamp(buttons, 1, 6) - 1];
  // The value 100 has to be recognised before the clamp, which would turn it into the fourth
  // button. The host counts buttons from 0, so 2 becomes 1.
  const bool keep_keys = default_button == 100;
  box.default_button = keep_keys ? 0 : std::clamp(default_button, 1, 4) - 1;
  const int answer = static_cast<int>(platform::host().message_box(box));
  // A key script is not typed ahead: its keys stay for what the program asks next.
  if (!keep_keys && platform::host().name() != "headless") lang::discard_typed_keys();
  return answer;
}

int ask_yes_no_escape(std::string_view line1, std::string_view line2) {
  const screen::Screen& s = screen::screen();
  const int cells = std::max(screen::text_cells(line1), screen::text_cells(line2));
  // Two cells are added for the frame: a 12-cell text on an 80-column screen gives width 14 and
  // left edge 33. The height of 4 is two text lines and the frame.
  const int width = std::min(cells + 2, s.columns - 2);
  TextBox box((s.rows - 4) / 2, (s.columns - width) / 2, 4, std::max(width, 3));
  box.line(0, line1);
  box.line(1, line2);
  for (;;) {
    const auto key = lang::read_key();
    if (!key || *key == kEscape) return -1;
    switch (*key) {
      case 'a': case 'A': case 'y': case 'Y': return 1;
      case 'n': case 'N': return 0;
      default: break;
    }
  }
}

bool ask_yes_no(std::string_view line1, std::string_view line2) {
  // Only a, y and n answer; Esc is one of the keys ignored.
  for (;;) {
    // An Esc closes the prompt and the loop opens it again. As -1 also stands for a closed input,
    // input_closed() tells the two apart; without that test the loop would never end once no keys
    // can come.
    const int answer = ask_yes_no_escape(line1, line2);
    if (answer >= 0) return answer == 1;
    if (lang::input_closed()) return false;
  }
}

const char* month_name(int month) {
  static constexpr const char* kNames[] = {"Leden", "Únor",  "Březen", "Duben",    "Květen",   "Červen",
                                           "Červenec", "Srpen", "Září",   "Říjen", "Listopad", "Prosinec"};
  return kNames[std::clamp(month, 1, 12) - 1];
}

std::int64_t calendar(int row, int col, std::int64_t date) {
  namespace d = lang::dates;
  d::Ymd day;
  if (date > 0) {
    day = d::split(date);
  } else {
    // The clock gives milliseconds, and std::tm counts years from 1900 and months from 0, hence
    // the corrections.
    const std::tm now = os::local_time(static_cast<std::time_t>(os::wall_clock_ms() / 1000));
    day = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
  }
  const screen::Screen& s = screen::screen();
  constexpr int kWidth = 24, kHeight = 10;
  // A given position is pulled back until the box fits: row 20 on a 25-row screen becomes 15. On a
  // screen smaller than the box it becomes 0.
  const int top = row >= 0 ? std::min(row, std::max(0, s.rows - kHeight)) : (s.rows - kHeight) / 2;
  const int left = col >= 0 ? std::min(col, std::max(0, s.columns - kWidth)) : (s.columns - kWidth) / 2;
  TextBox box(top, left, kHeight, kWidth);
  if (!box.open()) return 0;
  const std::uint16_t attr = screen::current_window().attribute;
  for (;;) {
    // A day past the month's length becomes its last day when the month is drawn.
    day.day = std::min<int>(day.day, d::month_length(day.year, day.month));
    // The trailing blanks wipe what a longer heading of the month shown before would leave behind.
    box.line(0, os::utf8_to_internal(std::string(" ") + month_name(day.month) + " " + std::to_string(day.year)) +
                    std::string(20, ' '));
    box.line(1, os::utf8_to_internal(" Po Út St Čt Pá So Ne "));
    const int first_weekday = d::weekday(d::day_number({day.year, day.month, 1}));  // 1 Monday
    const int length = d::month_length(day.year, day.month);
    // All six week rows are blanked, since months fill different cells. Six are enough: 31 days
    // starting on a Sunday end in cell 36, which is the sixth row.
    for (int r = 0; r < 6; ++r) box.line(2 + r, std::string(22, ' '));
    for (int n = 1; n <= length; ++n) {
      // Cells count from 0 at the first Monday place. If the 1st is a Wednesday, day 10 has cell 2
      // + 9 = 11, so it goes to the second week row, fifth column.
      const int cell = first_weekday - 1 + n - 1;
      char text[12];
      std::snprintf(text, sizeof text, "%3d", n);
      screen::write_text(2 + cell / 7, cell % 7 * 3, reinterpret_cast<const unsigned char*>(text), 3,
                         n == day.day ? inverse(attr) : attr, 0, screen::kModeKeepPosition);
    }
    box.line(8, " Storno");
    const auto key = lang::read_key();
    if (!key || *key == kEscape) return 0;
    switch (*key) {
      // The day was limited to the month's length at the top of the loop, so it is a real date
      // here.
      case kEnter: return d::day_number(day);
      case kLeft: if (day.day > 1) --day.day; break;
      // Right and Down test only against 31; the top of the loop brings the day back into a
      // shorter month. Down from 24 in a 28-day month gives 31 and then 28.
      case kRight: if (day.day < 31) ++day.day; break;
      case kUp: if (day.day >= 8) day.day -= 7; break;
      case kDown: if (day.day <= 24) day.day += 7; break;
      // The shortened day is kept when paging on: 31 January, then 28 February in a common year,
      // then 28 March.
      case kPageUp:  // the next month
        if (++day.month > 12) day.month = 1, ++day.year;
        break;
      case kPageDown:  // the previous month
        if (--day.month < 1) day.month = 12, --day.year;
        break;
      default: break;
    }
  }
}

}  // namespace telun::ui
