// conditions_test.cpp — comparisons, value lists and ranges, string order and folding,
// logical operands, and/or/not with parentheses.
#include "lang/value/conditions.h"
#include "platform/os/text.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

// The tests evaluate condition texts against variables stored beforehand, once for each entry of
// kAllPrecisions. holds starts at the beginning of a text and returns its truth value, while the
// cases that check where reading stops call eval_condition with a position of their own.
// equal_folded is also called directly, on strings in the internal encoding.
class Conditions : public PrecisionTest {};

bool holds(std::string_view text) {
  std::size_t pos = 0;
  return eval_condition(text, pos, false);
}

TEST_P(Conditions, ValueListsAndRanges) {
  const struct { int a; bool want; } cases[] = {{1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}};
  for (const auto& c : cases) {
    setn("a = " + std::to_string(c.a));
    // The list holds the value 1 and the range 3 to 5 with both ends included, so 2 and 6 fail.
    EXPECT_EQ(holds("a = 1, 3/5"), c.want) << c.a;
    EXPECT_EQ(holds("a eq 1,3/5"), c.want) << c.a;
  }
}

TEST_P(Conditions, Table) {
  setn("a = 5");
  setn("x = 2.50");
  sets("s = \"abc\"");
  VariableArea& area = variables();
  area.store_logical("flag", true);
  area.store_logical("off", false);
  // In "!a = 4" the ! negates the comparison, not a: 5 = 4 is false, so the condition is true. An
  // opening parenthesis can start a number, as in "(a+1)*2 = 12", or a condition, as in "(a = 1 |
  // a = 5) & flag", and both must be told apart.
  const struct { const char* cond; bool want; } cases[] = {
      {"a = 5", true}, {"a <> 5", false}, {"a >= 5 && a < 6", true}, {"a > 5 || a = 5", true},
      {"a+1 = 6", true}, {"(a+1)*2 = 12", true}, {"!(a = 5)", false}, {"!a = 4", true},
      {"x = 2.5", true}, {"x < 2.51", true},
      {"s = \"abc  \"", true}, {"\"ab\" < \"abc\"", true}, {"s > \"abb\"", true}, {"s = \"ABC\"", false},
      {"s ~= \"ABC\"", true}, {"flag", true}, {"off", false}, {"!off & flag", true}, {"true", true},
      {"false | flag", true}, {"a = 1 | a = 5 & off", false}, {"(a = 1 | a = 5) & flag", true},
      {"a = 1 .or. a = 2 .or a = 5", true}, {"a > 1 .and a < 3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.cond), c.want) << c.cond;
}

TEST_P(Conditions, FoldingIgnoresCaseAndAccents) {
  const std::string word = os::utf8_to_internal("Šťastný");
  const std::string plain = "stastny";
  // The last argument decides about accents: true ignores them, false ignores just the case.
  EXPECT_TRUE(equal_folded(word, plain, true));
  EXPECT_FALSE(equal_folded(word, plain, false));
  EXPECT_TRUE(equal_folded(word, os::utf8_to_internal("šťASTNÝ"), false));
  // Trailing blanks of either side do not count, inner ones and wide characters do.
  const std::string wide = std::string("a\x02\xFD") + '\x01' + '\x04';  // a, then U+0401
  const struct { std::string a, b; bool equal; } cases[] = {
      {"ab  ", "AB", true}, {"ab", "AB   ", true}, {"", "  ", true}, {"a b", "ab", false}, {"a ", "a x", false},
      {"ab", "abc", false}, {wide, "A" + wide.substr(1), true}, {wide + " ", "a", false}, {wide, wide + "  ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(equal_folded(c.a, c.b, true), c.equal) << c.a << " ~~ " << c.b;
}

TEST_P(Conditions, ErrorsAndParentheses) {
  setn("n = 1");
  // n exists, yet the error is the one for a missing variable, as a number cannot stand as a
  // condition.
  EXPECT_EQ(error_of([] { holds("n"); }), kErrNoSuchVariable);  // a lone operand must be logical
  std::size_t pos = 0;
  // With true the condition must end in a closing parenthesis, which is read too, so pos is 6
  // after "n = 1)".
  EXPECT_TRUE(eval_condition("n = 1) .beep", pos, true));
  EXPECT_EQ(pos, 6u);
  pos = 0;
  EXPECT_EQ(error_of([&] { eval_condition("n = 1 .beep", pos, true); }), 23);
  EXPECT_TRUE(condition_holds("n = 1"));
}

INSTANTIATE_TEST_SUITE_P(All, Conditions, ::testing::ValuesIn(kAllPrecisions), precision_name);

}  // namespace
}  // namespace telun::lang::test
