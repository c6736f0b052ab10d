// calculator.cpp — the two calculators: an expression line and the button window.
#include "ui/calculator.h"

#include <cmath>
#include <cstdio>

#include "lang/value/expr_value.h"
#include "lang/vm/interactive.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "screen/screen.h"
#include "screen/text_writer.h"
#include "screen/windows.h"
#include "shell/run_error.h"
#include "ui/file_list.h"

namespace telun::ui {
namespace {

// Works out values in two ways: expression_calculator hands a typed line to the language's
// evaluator, while button_calculator feeds keys one by one to CalculatorState and redraws its
// window before each read. In CalculatorState a number being typed lives in entry_ as text and a
// finished one in value_; an operator key folds the shown number into accumulator_ and waits in
// pending_ for the next number. CalculatorState does not touch the screen, so it can be driven
// without a window.
constexpr unsigned kEnter = 13, kEscape = 27, kBackspace = 8;

// The button rows of the window, five labels of three characters each.
constexpr const char* kButtonRows[] = {"+/-MR M- M+  : BS ", " %  7  8  9  x 1/x", "Odm 4  5  6  - x*x",
                                       " C  1  2  3  + Moc", "AC  0  .  = InsEsc"};

std::string number_shown(double v) {
  char text[40];
  // Ten significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

}  // namespace

CalculatorState::CalculatorState(double value) : value_(value) {}

// The typed text wins while there is one; clearing entry_ is what brings value_ into view.
double CalculatorState::shown() const { return entry_.empty() ? value_ : std::strtod(entry_.c_str(), nullptr); }

// Carries out the operator pressed earlier, not the one being pressed, so there is no precedence:
// 2 + 3 * 4 = gives 5 at the * and 20 at the end. With nothing pending, the shown number starts a
// new calculation.
void CalculatorState::apply() {
  const double x = shown();
  switch (pending_) {
    case '+': accumulator_ += x; break;
    case '-': accumulator_ -= x; break;
    case '*': accumulator_ *= x; break;
    case '/': accumulator_ = x == 0 ? 0 : accumulator_ / x; break;
    case 'p': accumulator_ = std::pow(accumulator_, x); break;
    default: accumulator_ = x; break;
  }
  value_ = accumulator_;
  entry_.clear();
}

bool CalculatorState::key(unsigned k) {
  if (k >= '0' && k <= '9') {
    entry_.push_back(static_cast<char>(k));
    return true;
  }
  switch (k) {
    case '.':
    case ',':
      if (entry_.find('.') == std::string::npos) entry_ += entry_.empty() ? "0." : ".";
      return true;
    case '+': case '-': case '*': case 'x': case '/': case ':': case 'p':
      apply();
      // apply() reads pending_, so the new operator may be stored only after it.
      pending_ = k == 'x' ? '*' : k == ':' ? '/' : static_cast<char>(k);
      return true;
    case '=':
    case kEnter:
      apply();
      pending_ = 0;
      return true;
    case kBackspace:
      if (!entry_.empty()) entry_.pop_back();
      return true;
    case 'c': entry_.clear(); value_ = 0; return true;
    case 'a': entry_.clear(); value_ = accumulator_ = 0; pending_ = 0; return true;
    // 200 + 10 % shows 20, that is 10 percent of the accumulator, and = then gives 220.
    case '%': value_ = accumulator_ * shown() / 100; entry_.clear(); return true;
    case 'r': value_ = std::sqrt(std::fabs(shown())); entry_.clear(); return true;
    case 'q': value_ = shown() * shown(); entry_.clear(); return true;
    case 'i': value_ = shown() == 0 ? 0 : 1 / shown(); entry_.clear(); return true;
    case 'n': value_ = -shown(); entry_.clear(); return true;
    case 'm': memory_ += shown(); return true;
    case 'M': memory_ -= shown(); return true;
    case 'R': value_ = memory_; entry_.clear(); return true;
    default: return false;
  }
}

bool expression_calculator() {
  const std::string text = ask_on_bottom_row(os::utf8_to_internal("Kalkulačka"));
  if (text.empty()) return true;
  std::string shown;
  try {
    std::size_t pos = 0;
    shown = lang::number_text(lang::eval_number(text, pos));
  } catch (const RunError& e) {
    // A bad expression shows its error number in place of the value, and the error does not reach
    // the caller.
    shown = "chyba " + std::to_string(e.number);
  }
  screen::show_hint(text + " = " + shown);
  lang::read_key();
  screen::show_hint(std::string(static_cast<std::size_t>(screen::screen().columns), ' '));
  return true;
}

double button_calculator(int row, int col, double value) {
  const screen::Screen& s = screen::screen();
  constexpr int kWidth = 22, kHeight = 9;
  screen::WindowLayout layout;
  layout.height = kHeight, layout.width = kWidth;
  // Keeps the window on the screen: on 25 rows, row 20 becomes 25 - 9 = 16, and a negative row
  // gives 8.
  layout.top = row >= 0 ? std::min(row, std::max(0, s.rows - kHeight)) : (s.rows - kHeight) / 2;
  layout.left = col >= 0 ? std::min(col, std::max(0, s.columns - kWidth)) : (s.columns - kWidth) / 2;
  layout.frame_style = 2;
  layout.attribute = screen::current_window().attribute;
  const int previous = screen::current_window_number();
  const int window = screen::open_window(layout);
  if (window < 0) return value;
  CalculatorState calc(value);
  auto line = [](int r, std::string text) {
    text.resize(kWidth - 2, ' ');
    screen::write_text(r, 0, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       screen::current_window().attribute, 0, screen::kModeKeepPosition);
  };
  for (;;) {
    const std::string display = calc.display() ? calc.display() : number_shown(calc.shown());
    // Right-aligned in 19 of the 20 inner columns: "12" gets 17 blanks in front, and line() adds
    // one behind.
    line(0, std::string(static_cast<std::size_t>(std::max(0, kWidth - 3 - static_cast<int>(display.size()))), ' ') + display);
    line(1, "");
    for (int r = 0; r < 5; ++r) line(2 + r, std::string(" ") + kButtonRows[r]);
    const auto key = lang::read_key();
    if (!key || *key == kEscape) break;
    calc.key(*key);
  }
  const double result = calc.shown();
  screen::close_windows_down_to(window);
  screen::select_window(previous);
  return result;
}

}  // namespace telun::ui
