// cached_lookup_test.cpp — what the evaluators keep between runs (parsed texts, variable
// positions, 64-bit results) must never change a result: the area changes under a text
// that runs again, texts that look alike, and values at the edge of 64 bits.
#include <vector>

#include "lang/value/conditions.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

class CachedLookup : public PrecisionTest {};
class DecimalEdges : public PrecisionTest {};

std::string value_of(std::string_view expr) {
  std::size_t pos = 0;
  const Value v = eval_value(expr, pos);
  return v.is_string() ? v.text : v.is_logical() ? (v.yes ? "y" : "n") : number_text(v.num);
}

std::string holds(std::string_view condition) {
  std::size_t pos = 0;
  return eval_condition(condition, pos, false) ? "true" : "false";
}

// A reference entry of the current level to name in level.
void bind(std::string_view param, std::string_view name, int level) {
  std::string value(1, static_cast<char>(name.size()));
  value.append(name);
  value.push_back(static_cast<char>(level));
  variables().store_local(param, VarType::reference, value);
}

TEST_P(CachedLookup, AreaChangesBetweenRunsOfTheSameText) {
  VariableArea& area = variables();
  const Prepared sum = prepare_value("i + 1", 0);
  const auto both = [&] {
    std::size_t pos = 0;
    const Value v = eval_value(sum, pos);
    const std::string prepared = v.is_string() ? v.text : number_text(v.num);
    EXPECT_EQ(prepared, value_of("i + 1"));
    return prepared;
  };
  setn("i = 1");
  EXPECT_EQ(both(), "2");
  sets("before = \"x\"");
  sets("before = \"a much longer text that moves every later entry\"");
  setn("i = 4");
  EXPECT_EQ(both(), "5");                       // the entry moved
  ASSERT_TRUE(area.remove("i"));
  EXPECT_EQ(error_of([&] { value_of("i + 1"); }), kErrNoSuchVariable);
  setn("j = 100");
  setn("i = 7");
  EXPECT_EQ(both(), "8");                       // re-created after another one
  sets("i = \"x\"");
  EXPECT_EQ(both(), "x1");                      // a number turned into a string
  setn("i = 2");
  EXPECT_EQ(both(), "3");                       // and back
  EXPECT_EQ(holds("i = 2"), "true");
  area.open_level();
  EXPECT_EQ(error_of([&] { value_of("i + 1"); }), kErrNoSuchVariable);  // local part of the caller
  area.store_local("i", VarType::number, std::string(number_format().size(), '\0'));
  setn("i = 10");
  EXPECT_EQ(both(), "11");                      // shadowed in the called level
  area.close_level();
  EXPECT_EQ(both(), "3");
  EXPECT_EQ(holds("i = 2"), "true");
  area.make_global("i", false);
  area.open_level();
  EXPECT_EQ(both(), "3");                       // visible once made global
  area.close_level();
}

TEST_P(CachedLookup, ReferencesRewrittenInPlace) {
  setn("x = 5");
  setn("y = 7");
  variables().open_level();
  bind("p", "x", 0);
  EXPECT_EQ(value_of("p + 1"), "6");
  bind("p", "y", 0);                            // same entry size, other target
  EXPECT_EQ(value_of("p + 1"), "8");
  setn("p = p + 1");                            // stores through the reference
  variables().close_level();
  EXPECT_EQ(value_of("y"), "8");
  EXPECT_EQ(value_of("x"), "5");
}

TEST_P(CachedLookup, AssignmentTargetsFollowTheArea) {
  VariableArea& area = variables();
  std::vector<std::string> stored;
  area.on_store = [&](std::string_view name) { stored.emplace_back(name); };
  setn("i = 1");
  setn("i = i + 1");
  ASSERT_TRUE(area.remove("i"));
  setn("k = 50");
  setn("i = 10");
  setn("i = i + 1");
  EXPECT_EQ(value_of("i"), "11");
  EXPECT_EQ(value_of("k"), "50");
  EXPECT_EQ(stored.size(), 5u);                 // the watch list sees every store
  area.on_store = nullptr;
  for (int n = 1; n <= 3; ++n) {
    setn("j = " + std::to_string(n));
    setn("a{j} = j * 2");                         // element targets are read each time
  }
  EXPECT_EQ(value_of("a001 + a002 + a003"), "12");
  setn("d:2 = 1 / 3");
  setn("d:2 = d + 1");                          // declared places on a cached target
  EXPECT_EQ(value_of("d"), "1.33");
}

TEST_P(CachedLookup, TextsThatLookAlikeStayApart) {
  // Same length, same first and last bytes: only the middle tells them apart.
  const std::string a = "1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 1", b = "1 + 2 + 3 + 9 + 5 + 6 + 7 + 8 + 1";
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(value_of(a), "37");
    EXPECT_EQ(value_of(b), "42");
  }
  std::size_t pos = 0;
  const Prepared kept = prepare_number(a, 0);
  clear_expression_cache();
  EXPECT_EQ(number_text(eval_number(kept, pos)), "37");
  EXPECT_EQ(pos, a.size());
}

INSTANTIATE_TEST_SUITE_P(All, CachedLookup, ::testing::ValuesIn(kAllPrecisions), precision_name);

// Results at the edge of 64 bits: the 64-bit path must hand over to the exact one.
TEST_P(DecimalEdges, SixtyFourBitEdges) {
  const bool binary = GetParam().digit == 4;
  setn("a = 999999999999999999");
  setn("b = 0.5");
  struct Case {
    const char* expr;
    const char* binary;    // precision 4
    const char* wide;      // precision 6 and 8
  };
  const Case cases[] = {
      {"a * 10", "error", "9999999999999999990"},
      {"a * 10 - a * 10", "error", "0"},
      {"a + a + a + a + a + a + a + a + a + a", "error", "9999999999999999990"},
      {"-a - a", "error", "-1999999999999999998"},
      {"-a + 1 - a", "error", "-1999999999999999997"},
      {"a + b", "error", "999999999999999999.5"},
      {"a * b", "499999999999999999", "499999999999999999.5"},  // 18 digits: a place dropped
      {"a / 2", "499999999999999999", "499999999999999999"},
      {"b * b * b * b", "0.0625", "0.0625"},
  };
  for (const Case& c : cases) {
    const std::string want = binary ? c.binary : c.wide;
    if (want == "error") {
      EXPECT_EQ(error_of([&] { value_of(c.expr); }), kErrOverflow) << c.expr;
    } else {
      EXPECT_EQ(value_of(c.expr), want) << c.expr;
    }
  }
  if (!binary) {
    setn("w = a * 1000");                       // a stored value beyond 64 bits
    EXPECT_EQ(value_of("w + 1"), "999999999999999999001");
    EXPECT_EQ(holds("w > a"), "true");
  }
}
INSTANTIATE_TEST_SUITE_P(Decimal, DecimalEdges, ::testing::ValuesIn(kDecimalPrecisions), precision_name);

}  // namespace
}  // namespace telun::lang::test
