// The button calculator's keys.
#include <gtest/gtest.h>

#include <string>

#include "ui/calculator.h"

namespace telun::ui {
namespace {

// Types key strings into a new CalculatorState for each case and compares the number shown at the
// end; 50+10% shows 5, the percentage itself, and dividing by zero shows 0.
TEST(Calculator, KeysAsButtons) {
  struct Case {
    const char* keys;
    double want;
  } cases[] = {
      {"12+30=", 42},     {"7x6\r", 42},   {"10:4=", 2.5},  {"2p10=", 1024}, {"123\b\b4=", 14},
      {"9r", 3},          {"3q", 9},       {"4i", 0.25},    {"5n", -5},      {"50+10%", 5},
      {"8mc2m cR", 10},   {"1.5+1,5=", 3}, {"9+9a", 0},     {"5/0=", 0},
  };
  for (const Case& c : cases) {
    CalculatorState calc;
    // Passed as unsigned char so that a character above 127 would not turn negative.
    for (const char* k = c.keys; *k; ++k) calc.key(static_cast<unsigned char>(*k));
    EXPECT_DOUBLE_EQ(calc.shown(), c.want) << c.keys;
  }
}

}  // namespace
}  // namespace telun::ui
