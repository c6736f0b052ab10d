// values_fixture.h — a fresh variable area in a chosen number format for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "error_of.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "shell/run_error.h"

namespace telun::lang::test {

// Puts the process-wide variable area into a known state for a chosen number format and gives
// tests short ways to evaluate and assign. A parameterized suite derives from PrecisionTest, whose
// SetUp applies the format before the body runs. The text helpers parse from position 0 and act on
// that same shared state.
struct Precision {
  int digit;
  bool floating;
  const char* label;
};

inline const Precision kAllPrecisions[] = {{4, false, "p4"}, {6, false, "p6"}, {8, false, "p8"}, {4, true, "float"}};
inline const Precision kDecimalPrecisions[] = {{4, false, "p4"}, {6, false, "p6"}, {8, false, "p8"}};

// The format is switched first, so the settings, the emptied expression cache and the reset
// variables all start under it.
inline void use_precision(const Precision& p) {
  set_number_format(p.digit, p.floating);
  number_settings() = NumberSettings{};
  clear_expression_cache();
  variables().reset();
}

// Value of an expression as text.
inline std::string value_text(std::string_view expr) {
  std::size_t pos = 0;
  return number_text(eval_number(expr, pos));
}

// Runs .setn / .sets text.
inline void setn(std::string_view text) {
  std::size_t pos = 0;
  assign_number(text, pos);
}
inline void sets(std::string_view text) {
  std::size_t pos = 0;
  assign_string(text, pos);
}

using telun::test::error_of;

class PrecisionTest : public ::testing::TestWithParam<Precision> {
 protected:
  void SetUp() override { use_precision(GetParam()); }
  // Goes back to four digits without floating, so a later test outside this fixture does not
  // inherit 8 digits or float.
  void TearDown() override { use_precision({4, false, "p4"}); }
};

inline std::string precision_name(const ::testing::TestParamInfo<Precision>& info) { return info.param.label; }

}  // namespace telun::lang::test
