// form_values_test.cpp — typed values of form items: what a key may add, what a value
// stores and the message that refuses it.
#include <gtest/gtest.h>

#include <cstring>

#include "data/field_values.h"
#include "data/views/form_values.h"

namespace telun::data::views::test {
namespace {

// Feeds typed text to store_typed and check_typed_key for fields made up here from type, size and
// decimals, without any table. store_typed judges a finished value: it returns null after storing
// it, or else the message. check_typed_key judges content that is still being typed, so it accepts
// beginnings that would not yet be a value.
Field field(int type, int size, int decimals = 0) {
  Field f;
  f.type = type;
  f.size = size;
  f.decimals = decimals;
  return f;
}

TEST(FormValues, StoredOrRefusedWithTheMessage) {
  struct Case {
    Field f;
    const char* text;
    const char* message;  // nullptr: stored
    const char* shown;    // the field's text afterwards
  };
  // The limits follow from the field: 65535 is the most a two-byte field of type 5 holds, and 200
  // is too much for one byte of type 4. Surplus decimals are rounded, 12.345 to 12.35, and blanks
  // at the end do not count towards the length.
  const Case cases[] = {
      {field(10, 4), "18.12.2026", nullptr, "18.12.2026"},
      {field(10, 4), "29.2.2024", nullptr, "29.02.2024"},
      {field(10, 4), "32.1.2026", kBadDay, ""},
      {field(10, 4), "10.13.2026", kBadMonth, ""},
      {field(10, 4), "29.2.2026", kBadDate, ""},
      {field(10, 4), "1.1.1700", kBadDate, ""},
      {field(10, 4), "18/12/2026", kBadSeparator, ""},
      {field(10, 4), "18.12", kBadDate, ""},
      {field(10, 4), "", nullptr, ""},
      {field(3, 2), "7/2026", nullptr, "07/2026"},
      {field(3, 2), "13.2026", kBadMonth, "01/1840"},
      {field(4, 4, 2), "-12,5", nullptr, "-12.50"},
      {field(4, 4, 2), "12.345", nullptr, "12.35"},
      {field(4, 1), "200", kBadNumber, "0"},
      {field(5, 2), "-3", kNoSign, "0"},
      {field(5, 2), "65535", nullptr, "65535"},
      {field(5, 2), "65536", kBadNumber, "0"},
      {field(2, 6), "abc", nullptr, "abc"},
      {field(2, 6), "abcdef  ", nullptr, "abcdef"},
      {field(2, 6), "abcdefg", kTooLong, ""},
  };
  for (const Case& c : cases) {
    // All zero at the start, so after a refusal shown is how a zero value reads: "01/1840" for
    // type 3, "0" for a number, nothing for type 10.
    std::uint8_t record[8] = {};
    const char* m = store_typed(c.f, c.text, record, sizeof record);
    if (c.message) {
      ASSERT_NE(m, nullptr) << c.text;
      EXPECT_STREQ(m, c.message) << c.text;
    } else {
      EXPECT_EQ(m, nullptr) << c.text << ": " << (m ? m : "");
    }
    EXPECT_EQ(item_text(c.f, record, sizeof record), c.shown) << c.text;
  }
}

TEST(FormValues, TypedKeys) {
  struct Case {
    Field f;
    const char* content;
    const char* refusal;  // nullptr may stand, "" a beep, else the message
  };
  const Case cases[] = {
      {field(4, 4, 2), "-12,5", nullptr}, {field(4, 4, 2), "12a", ""},   {field(4, 4, 0), "1.5", ""},
      {field(4, 4, 2), "1-", ""},         {field(5, 4), "-", kNoSign},  {field(1, 3), "+1", kNoSign},
      {field(10, 4), "1/2", nullptr},     {field(10, 4), "1x", ""},     {field(2, 4), "-x!", nullptr},
  };
  for (const Case& c : cases) {
    const char* r = check_typed_key(c.f, c.content);
    // Only nullptr means accepted; the empty string is a refusal too and goes on to the
    // comparison.
    if (!c.refusal) {
      EXPECT_EQ(r, nullptr) << c.content;
      continue;
    }
    ASSERT_NE(r, nullptr) << c.content;
    EXPECT_STREQ(r, c.refusal) << c.content;
  }
}

}  // namespace
}  // namespace telun::data::views::test
