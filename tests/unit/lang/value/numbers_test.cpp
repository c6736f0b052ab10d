// numbers_test.cpp — stored number layouts, conversions and exact wide arithmetic.
#include <cstring>

#include "lang/value/number.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

// The tests pin down the words in which a number is stored and the limits of exact arithmetic.
// Number is the stored form and Num the one used for calculation, with encode and decode between
// them, while value_text runs a whole expression. The layout depends on the precision in force, so
// that must be chosen before a number is built; the tests that choose their own return to
// precision 4 at the end.
TEST(NumberLayout, SmallIntegerInEachForm) {
  use_precision({4, false, "p4"});
  Number five = number_from_int(5);
  std::int64_t v;
  std::memcpy(&v, five.w.data(), 8);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(five.w[2], 0);

  use_precision({6, false, "p6"});
  five = number_from_int(5);
  EXPECT_EQ(five.w[0], 0);
  EXPECT_EQ(five.w[1], 0);
  // The value words run from highest to lowest, so a small integer sits in the last of the three.
  EXPECT_EQ(five.w[2], 5);
  EXPECT_EQ(five.w[3], 0);
  use_precision({4, false, "p4"});
}

TEST(NumberLayout, DecimalNegativeIsTwosComplementOfAllWords) {
  use_precision({6, false, "p6"});
  const Number n = number_from_int(-1000000005);  // magnitude words 0, 1, 5
  // Inverting the words 0, 1, 5 gives -1, -2, -6; adding one to the lowest makes it -5, with no
  // carry into the others.
  EXPECT_EQ(n.w[0], -1);
  EXPECT_EQ(n.w[1], -2);
  EXPECT_EQ(n.w[2], -5);
  EXPECT_TRUE(is_negative(n));
  EXPECT_EQ(number_to_int(n), -1000000005);
  EXPECT_EQ(number_to_int(negate(n)), 1000000005);
  use_precision({4, false, "p4"});
}

TEST_P(PrecisionTest, IntegerAndTextRoundTrip) {
  // 123456789012 is above 1000000000, so at precision 6 it needs more than one word.
  for (const std::int64_t v : {0LL, 7LL, -7LL, 123456789012LL, -999999999LL}) {
    EXPECT_EQ(number_to_int(number_from_int(v)), v);
    EXPECT_EQ(to_text(decode(number_from_int(v))), std::to_string(v));
  }
  std::size_t pos = 0;
  Num n;
  ASSERT_TRUE(parse_number("-12.050x", pos, n));
  // Parsing stops at the x, after seven characters, and the number keeps its final zero through
  // encode and decode.
  EXPECT_EQ(pos, 7u);
  EXPECT_EQ(to_text(decode(encode(n))), "-12.050");
}

TEST_P(PrecisionTest, DoubleKeepsDisplayDecimals) {
  const Num d = Num::real_value(2.5, 2);
  const Number stored = encode(d);
  EXPECT_EQ(stored.w[number_format().words], 261);
  EXPECT_EQ(to_text(decode(stored)), "2.5");
  EXPECT_EQ(to_text(Num::real_value(-0.125, 3)), "-0.125");
}

INSTANTIATE_TEST_SUITE_P(All, PrecisionTest, ::testing::ValuesIn(kAllPrecisions), precision_name);

TEST(WideArithmetic, ThirtyDigitsSurvivePrecisionEight) {
  use_precision({8, false, "p8"});
  EXPECT_EQ(value_text("123456789012345678901234567890 + 1"), "123456789012345678901234567891");
  // The product still has 30 digits, and dividing by 3 leads back to the exact start value.
  EXPECT_EQ(value_text("123456789012345678901234567890 * 3 / 3"), "123456789012345678901234567890");
  EXPECT_EQ(value_text("123456789012345678901234567890 - 123456789012345678901234567889"), "1");
  // Both factors fit in 64 bits, but their product, a 1 with 29 zeros, does not.
  EXPECT_EQ(value_text("1000000000000000 * 100000000000000"), "100000000000000000000000000000");
  EXPECT_EQ(value_text("-123456789012345678.5 * 2"), "-246913578024691357.0");
  use_precision({4, false, "p4"});
}

TEST(WideArithmetic, OverflowIsAnErrorNotAWrappedValue) {
  use_precision({4, false, "p4"});
  // The sum would be 18000000000000000000, above the largest signed 64-bit value, so a plain
  // addition would wrap.
  EXPECT_EQ(error_of([] { value_text("9000000000000000000 + 9000000000000000000"); }), kErrOverflow);
  EXPECT_EQ(error_of([] { value_text("3000000000 * 4000000000 * 4000000000"); }), kErrOverflow);
  use_precision({8, false, "p8"});
  // This is a lone literal, so the error arises without any operation.
  EXPECT_EQ(error_of([] { value_text("1000000000000000000000000000000000000"); }), kErrOverflow);
  use_precision({4, false, "p4"});
}

// The exact second product is 1025000000000002.5625 with 20 digits; cutting two places leaves 18.
TEST(WideArithmetic, ProductDropsPlacesOnlyWhenItMustFit) {
  use_precision({4, false, "p4"});
  EXPECT_EQ(value_text("1.5 * 1.5"), "2.25");
  // 16 digits of integer part leave room for 2 of the 4 places of the exact product.
  EXPECT_EQ(value_text("100000000000000.25 * 10.25"), "1025000000000002.56");
}

}  // namespace
}  // namespace telun::lang::test
