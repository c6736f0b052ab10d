// expressions_test.cpp — value and string expressions: precedence, division rules,
// conditional expressions, joins, function hooks and errors.
#include "lang/value/eval_hooks.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

// The tests store variables with setn and sets, evaluate expression texts and compare the result,
// the position where reading stopped or the error number. Expressions runs for each entry of
// kAllPrecisions and DecimalExpressions for those of kDecimalPrecisions, where the expected digits
// are exact decimal ones. Rounding, precision and the hooks are shared state, so a test that
// changes them sets them back at its end.
class Expressions : public PrecisionTest {};
class DecimalExpressions : public PrecisionTest {};

TEST_P(Expressions, SameResultsAtEveryPrecision) {
  setn("a = 5");
  setn("b = -5");
  const struct { const char* expr; const char* want; } cases[] = {
      {"1+2*3", "7"}, {"(1+2)*3", "9"}, {"10 - 2 - 3", "5"}, {"-(2+3)*2", "-10"}, {"+4 - -4", "8"},
      {"{a>0 ? 1 : -1}", "1"}, {"{b>0 ? 1 : -1}", "-1"}, {"a * {a = 5 ? 2 : 3} + 1", "11"},
      {"((a))", "5"}, {"a{}", ""},
  };
  for (const auto& c : cases) {
    if (*c.want == 0) continue;
    EXPECT_EQ(value_text(c.expr), c.want) << c.expr;
  }
}

TEST_P(DecimalExpressions, DivisionRules) {
  // The quotient gets as many places as the operand with more of them: 7/2 gives 3, but 7.0/2
  // gives 3.5. Without rounding the rest is cut towards zero, with it a half goes away from zero,
  // so -7/2 gives -3 or -4. In 10/4*2 the division comes first and is cut to 2, hence 4 and not 5.
  const struct { const char* expr; bool rounding; const char* want; } cases[] = {
      {"7/2", false, "3"}, {"7/2", true, "4"}, {"-7/2", false, "-3"}, {"-7/2", true, "-4"},
      {"7/-2", true, "-4"}, {"0/0", false, "0"}, {"10/4*2", false, "4"}, {"7.0/2", false, "3.5"},
      {"1/3.000", false, "0.333"}, {"2/3.000", true, "0.667"},
  };
  for (const auto& c : cases) {
    number_settings().rounding = c.rounding;
    EXPECT_EQ(value_text(c.expr), c.want) << c.expr << " rounding " << c.rounding;
  }
  number_settings().rounding = false;
  std::size_t pos = 0;
  // Dividing a nonzero number by zero raises no error here but gives a value made of nines, which
  // is checked differently for each format.
  const Num big = eval_number("7/0", pos);
  if (number_format().binary()) EXPECT_EQ(to_text(big), "999999999999999999");
  else EXPECT_EQ(encode(big).w[0], 99999999);
}

TEST_P(DecimalExpressions, TargetPlaces) {
  // The places declared on the target reach into the division: 10/3 alone would give 3, yet x
  // becomes 3.33. For y the extra digit is cut, so 2.25 becomes 2.2.
  setn("x:2 = 10/3");
  setn("y[1] = 2.25 + 0");
  setn("p = q = 1.5 * 1.5");
  const struct { const char* expr; const char* want; } cases[] = {{"x", "3.33"}, {"y", "2.2"}, {"p", "2.25"}, {"q", "2.25"}};
  for (const auto& c : cases) EXPECT_EQ(value_text(c.expr), c.want) << c.expr;
}

TEST_P(Expressions, StringJoinsAndQuotes) {
  sets("s = \"abc   \"");
  // The | drops the trailing blanks of s before joining, giving "abcd", while the + used for u
  // keeps them. Text between @ signs is a quoted string as well, so " e" keeps its leading blank.
  sets("t = s | \"d\" + @ e@ + \"\xAC" "f\xAC\"");
  sets("u = s + \"!\"");
  sets("n = \"n=\" + 12");
  VariableArea& area = variables();
  EXPECT_EQ(area.string_at(area.find("t").value), "abcd e\xAC" "f\xAC");
  EXPECT_EQ(area.string_at(area.find("u").value), "abc   !");
  EXPECT_EQ(area.string_at(area.find("n").value), "n=12");
  sets("w = \"x\" | \"y\", z = 1");  // the `,` repeats the command: the expression ends there
  EXPECT_EQ(area.string_at(area.find("w").value), "xy");
}

TEST_P(Expressions, Errors) {
  setn("a = 1");
  // "xyz(1)" fails here, but the same name works in FunctionHooks, where call_subroutine is set.
  const struct { const char* expr; int error; } cases[] = {
      {"1+2x", kErrOperator}, {"(1+2", kErrParenthesis}, {"1+2)", kErrParenthesis}, {"{a>0 1 : 2}", kErrConditional},
      {"{a>0 ? 1 : 2", kErrConditional}, {"nothere + 1", kErrNoSuchVariable}, {"1 + ", kErrOperator},
      {"xyz(1)", kErrNotFunction}, {"\"abc\" * 2", kErrOperator},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of([&] { value_text(c.expr); }), c.error) << c.expr;
}

TEST_P(Expressions, ExpressionStopsWhereTheStatementGoesOn) {
  // The position stays right after the last operand, before any blank: "1 + 2 .else" stops at 5. A
  // number expression does not take |, so "1 | 2" stops at 1.
  const struct { const char* text; std::size_t end; } cases[] = {
      {"1+2; .beep", 3}, {"1+2, b = 3", 3}, {"1 + 2 .else .beep", 5}, {"1 | 2", 1},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    eval_number(c.text, pos);
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST_P(Expressions, FunctionHooks) {
  EvalHooks saved = eval_hooks();
  eval_hooks().builtin = [](std::string_view name, ArgumentReader& args) -> std::optional<Value> {
    if (name != "twice") return std::nullopt;
    const Num a = args.number();
    return Value::of(add(a, a));
  };
  std::string called;
  eval_hooks().call_subroutine = [&](std::string_view name, ArgumentReader& args) {
    called = std::string(name);
    Num sum;
    while (args.more()) sum = add(sum, args.number());
    return Value::of(sum);
  };
  EXPECT_EQ(value_text("twice(2+1) * 2"), "12");
  // The builtin hook declines xyz, so the call goes to call_subroutine, while twice(1) among its
  // arguments is still answered by the builtin: 1 + 2 + 3 is 6, and adding 1 gives 7.
  EXPECT_EQ(value_text("xyz(1, twice(1), 3) + 1"), "7");
  EXPECT_EQ(called, "xyz");
  // The hook holds a reference to the local called, so it must be gone before this test returns.
  eval_hooks() = saved;
}

INSTANTIATE_TEST_SUITE_P(All, Expressions, ::testing::ValuesIn(kAllPrecisions), precision_name);
INSTANTIATE_TEST_SUITE_P(Decimal, DecimalExpressions, ::testing::ValuesIn(kDecimalPrecisions), precision_name);

TEST(FloatingExpressions, OperationsGiveDoubles) {
  use_precision({6, true, "float"});
  std::size_t pos = 0;
  const Num r = eval_number("7.0/2", pos);
  EXPECT_TRUE(r.is_real());
  EXPECT_EQ(to_text(r), "3.5");
  // Precision outlasts the test, so later ones would otherwise calculate in floating point.
  use_precision({4, false, "p4"});
}

}  // namespace
}  // namespace telun::lang::test
