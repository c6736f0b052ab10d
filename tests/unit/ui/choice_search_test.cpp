// Search by typing in a choice list: a typed c is the letter c, not the start of ch; when it
// finds nothing the list asks whether ch was meant and searches for it on yes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/choice_list.h"

namespace telun::ui::test {
namespace {

struct Case {
  std::vector<std::string> items;
  bool answer;           // to "Nehledáte CH?"
  int asked;             // times the question came
  int current;           // 0-based, after typing c
  std::string search;    // the search text after it
  int beeps;
} const kCases[] = {
    {{"chata", "chleba", "chrám"}, true, 1, 0, "ch", 0},
    {{"auto", "chleba", "chrám"}, true, 1, 1, "ch", 0},
    {{"chata", "chleba"}, false, 1, 0, "", 1},
    {{"auto", "chata", "cibule"}, true, 0, 2, "c", 0},  // c before i is the letter c
    {{"Chata", "cesta"}, true, 0, 1, "c", 0},
    {{"auto", "bod"}, true, 1, 0, "", 1},               // no ch either
};

TEST(ChoiceSearch, TypedCAndTheLetterCh) {
  for (const Case& c : kCases) {
    const ItemText item = [&c](int i) { return c.items[std::size_t(i)]; };
    ChoiceState state(int(c.items.size()), 1, 10, false, true, item);
    int asked = 0, beeps = 0;
    state.set_ch_question([&] {
      ++asked;
      return c.answer;
    });
    state.key('c', false, {}, [&] { ++beeps; });
    const std::string name = c.items[0] + "," + c.items[1];
    EXPECT_EQ(asked, c.asked) << name;
    EXPECT_EQ(state.current(), c.current) << name;
    EXPECT_EQ(state.search_text(), c.search) << name;
    EXPECT_EQ(beeps, c.beeps) << name;
  }
}

}  // namespace
}  // namespace telun::ui::test
