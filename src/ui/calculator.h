// calculator.h — the expression calculator (F10: an expression typed on the bottom row and its
// value shown after "=") and the button calculator of the toolbar's window.
#pragma once

#include <string>

namespace telun::ui {

// F10: asks for an expression, shows its value; true (the key is taken).
bool expression_calculator();

// The button calculator at screen cell (row, col) (negative: centred), starting with `value`;
// returns the value shown when it is closed (Esc).
double button_calculator(int row, int col, double value);

// The state of the button calculator between keys, apart from the screen.
class CalculatorState {
 public:
  explicit CalculatorState(double value = 0);
  // One key (a digit, `.`, + - * x / :, = or Enter, Backspace, c clear entry, a clear all,
  // % percent, r square root, q square, i 1/x, n change sign, m M+, M M-, R memory recall,
  // p power); false for a key it does not know.
  bool key(unsigned key);
  double shown() const;
  const char* display() const { return entry_.empty() ? nullptr : entry_.c_str(); }

 private:
  void apply();
  double accumulator_ = 0, memory_ = 0;
  char pending_ = 0;
  std::string entry_;
  double value_ = 0;  // shown when there is no entry
};

}  // namespace telun::ui
