// builtins_fixture.h — expressions with function calls evaluated at a chosen precision.
#pragma once

#include <string>

#include "lang/value/values_fixture.h"
#include "lang/vm/builtins.h"
#include "lang/value/eval_hooks.h"
#include "lib/builtin_functions.h"

namespace telun::lang::test {

inline const Precision kBuiltinPrecisions[] = {{4, false, "p4"}, {8, false, "p8"}};

struct Case {
  const char* expr;
  const char* want;
};

inline std::string text_of(std::string_view expr) {
  std::size_t pos = 0;
  return eval_string(expr, pos);
}

// Checks each case with eval (value_text or text_of); an error is a failure of its case.
template <std::size_t N, class Eval>
void expect_all(const Case (&cases)[N], Eval eval) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    try {
      EXPECT_EQ(eval(c.expr), c.want);
    } catch (const RunError& e) {
      ADD_FAILURE() << "run-time error " << e.number << " " << e.detail;
    }
  }
}

class BuiltinTest : public PrecisionTest {
 protected:
  void SetUp() override {
    PrecisionTest::SetUp();
    saved_eval_ = eval_hooks();
    saved_ = builtin_hooks();
    install_builtins(eval_hooks());
    register_builtin_functions();
    builtin_settings() = {};
  }
  void TearDown() override {
    eval_hooks() = saved_eval_;
    builtin_hooks() = saved_;
    builtin_settings() = {};
    PrecisionTest::TearDown();
  }

 private:
  EvalHooks saved_eval_;
  BuiltinHooks saved_;
};

}  // namespace telun::lang::test
