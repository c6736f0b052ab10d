// expression_depth_test.cpp — deep nesting is an error, long flat chains are evaluated,
// whatever the length of the line.
#include "lang/value/conditions.h"
#include "lang/value/eval_hooks.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

// The tests build texts with thousands of nested or chained parts and check that deep nesting ends
// in an error while flat chains give their value. repeated and nested build these texts, and
// area_string reads a stored string back from the variable area. The fixture installs a builtin
// called id, which returns its argument, so that nested function calls can be tried too. A
// separate test bounds the memory held by the expression cache.
std::string area_string(const char* name) {
  VariableArea& area = variables();
  return std::string(area.string_at(area.find(name).value));
}

std::string repeated(std::string_view part, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

// text = before × n, middle, after × n
std::string nested(std::string_view before, std::string_view middle, std::string_view after, int n) {
  return repeated(before, n) + std::string(middle) + repeated(after, n);
}

class ExpressionDepth : public PrecisionTest {
 protected:
  void SetUp() override {
    PrecisionTest::SetUp();
    // The hooks are saved after the base set-up and put back before the base tear-down, so the
    // base class finds them as it left them.
    saved_ = eval_hooks();
    eval_hooks().builtin = [](std::string_view name, ArgumentReader& args) -> std::optional<Value> {
      if (name != "id") return std::nullopt;
      // Reading the argument evaluates the inner text, so in "id(id(1))" the hook is entered again
      // before the outer call returns.
      return Value::of(args.number());
    };
  }
  void TearDown() override {
    eval_hooks() = saved_;
    PrecisionTest::TearDown();
  }
  EvalHooks saved_;
};

TEST_P(ExpressionDepth, DeepNestingIsAnError) {
  // An evaluator that recursed without a limit could use up the stack on such texts and end the
  // whole test program.
  const struct { std::string text; bool condition; } cases[] = {
      {nested("(", "1", ")", 20000), false},
      {nested("id(", "1", ")", 20000), false},
      {nested("-", "1", "", 20000) + "", false},
      {nested("- ", "a", "", 20000), false},
      {nested("{1 = 1 ? ", "1", " : 0}", 5000), false},
      {nested("!", "true", "", 20000), true},
      {nested("(", "1 = 1", ")", 20000), true},
  };
  setn("a = 1");
  for (const auto& c : cases) {
    const int error = error_of([&] {
      std::size_t pos = 0;
      if (c.condition) eval_condition(c.text, pos, false);
      else eval_number(c.text, pos);
    });
    // Only the start of the text is shown on failure, because the texts run to many thousands of
    // characters.
    EXPECT_EQ(error, kErrTooComplex) << c.text.substr(0, 20);
  }
  // Nesting well inside the limit is fine.
  EXPECT_EQ(value_text(nested("(", "1", ")", 60)), "1");
  EXPECT_EQ(value_text(nested("id(", "2", ")", 60)), "2");
}

TEST_P(ExpressionDepth, LongFlatChainsAreEvaluated) {
  setn("a = 1");
  EXPECT_EQ(value_text("1" + repeated(" + 1", 50000)), "50001");
  EXPECT_EQ(value_text("a" + repeated("+a", 50000)), "50001");
  EXPECT_EQ(value_text("1" + repeated(" * 1", 50000)), "1");
  EXPECT_EQ(value_text("0" + repeated(" - a + 1", 30000)), "0");
  sets("s = \"x\"" + repeated(" | \"x\"", 20000));
  EXPECT_EQ(area_string("s").size(), 20001u);
  // Each " + a" joins the number 1 as one character, so one x and 20000 digits make 20001.
  sets("t = \"x\"" + repeated(" + a", 20000));
  EXPECT_EQ(area_string("t").size(), 20001u);
  for (const char* join : {" & ", " | ", " && ", " .or "}) {
    std::size_t pos = 0;
    EXPECT_TRUE(eval_condition("a = 1" + repeated(std::string(join) + "a = 1", 20000), pos, false)) << join;
  }
  std::size_t pos = 0;
  // Just the last term is false, so the chain must be followed to its end to get the result.
  EXPECT_FALSE(eval_condition("a = 1" + repeated(" & a = 1", 20000) + " & a = 2", pos, false));
}

TEST(ExpressionStore, IsBoundedByBytes) {
  // Every parse keeps the rest of its line: 400 texts of 1 MB would keep 800 MB.
  const std::string tail(1 << 20, ' ');
  for (int i = 0; i < 400; ++i) {
    std::size_t pos = 0;
    // The leading number differs in each round, so no text can be answered from an earlier parse.
    eval_number(std::to_string(i) + tail, pos);
    // The limit is 80 MB, checked in each round so that a passing peak is noticed too.
    EXPECT_LT(expression_cache_bytes(), std::size_t{80} << 20);
  }
  clear_expression_cache();
}

INSTANTIATE_TEST_SUITE_P(All, ExpressionDepth, ::testing::ValuesIn(kAllPrecisions), precision_name);

}  // namespace
}  // namespace telun::lang::test
