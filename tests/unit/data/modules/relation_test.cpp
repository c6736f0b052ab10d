// Relations: relation lines, and selections whose `.` ending searches the sorted
// records, which must find what reading every record finds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "../temp_dir.h"
#include "data/field_types.h"
#include "data/modules/relation.h"
#include "data/rdf_parser.h"
#include "data/sort_state.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// Checks how a relation line splits into members, key pairs and marks, and how a selection walks
// the table such a line names. The table tests run inside a temporary directory: make() writes a
// small table there and select() reads it through a Relation and a RelationSelection. Running the
// same selection with and without the final `.` makes the plain result the reference for the
// search. Failures are matched by the number in the RunError.
TEST(RelationLineTest, LinesIntoMembersKeysAndMarks) {
  const RelationLine one = parse_relation_line("objedn");
  ASSERT_EQ(one.members.size(), 1u);
  EXPECT_EQ(one.members[0].name, "objedn");

  // Blanks at the ends and around `=` are dropped. `id=zakaznik` splits into field and before,
  // while `pob` alone fills both with the same name.
  const RelationLine joined = parse_relation_line(" objedn!zakazn(id=zakaznik, pob)!mesta(kod = mesto)+! ");
  ASSERT_EQ(joined.members.size(), 3u);
  EXPECT_EQ(joined.members[1].name, "zakazn");
  ASSERT_EQ(joined.members[1].keys.size(), 2u);
  EXPECT_EQ(joined.members[1].keys[0].field, "id");
  EXPECT_EQ(joined.members[1].keys[0].before, "zakaznik");
  EXPECT_EQ(joined.members[1].keys[1].field, "pob");
  EXPECT_EQ(joined.members[1].keys[1].before, "pob");
  EXPECT_EQ(joined.members[2].keys[0].field, "kod");
  EXPECT_TRUE(joined.marks.plus);
  EXPECT_TRUE(joined.marks.bang);
  EXPECT_FALSE(joined.marks.query);

  const RelationLine foreign = parse_relation_line("data.txt\"!kody<(k)?");
  EXPECT_TRUE(foreign.members[0].foreign_crlf);
  EXPECT_TRUE(foreign.members[1].foreign_raw);
  EXPECT_TRUE(foreign.marks.query);
}

TEST(RelationLineTest, BadLinesAreError103) {
  // Only the first member may stand without keys, and it may not have them; a key list must be
  // closed, non-empty and end its member.
  for (const char* line : {"", "+", "!zakazn(id)", "objedn!zakazn", "objedn!zakazn(", "objedn!zakazn()",
                           "objedn!zakazn(id=)", "objedn(id)", "objedn!zakazn(id)x"}) {
    SCOPED_TRACE(line);
    try {
      parse_relation_line(line);
      ADD_FAILURE() << "accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 103);
    }
  }
}

// A table of numbers at word 1, the first `sorted` of them stored as sorted by that field.
class RelationSelectionTest : public test::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    ASSERT_EQ(::getcwd(cwd_, sizeof cwd_), cwd_);
    // The relation lines give bare table names, which resolve against the working directory.
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  // Leaves the directory before the base class tears down, so the process no longer stands in it.
  void TearDown() override {
    ASSERT_EQ(::chdir(cwd_), 0);
    TableTest::TearDown();
  }
  void make(const std::vector<std::int32_t>& values, std::uint32_t sorted) {
    auto t = TableFile::create(path("cisla.rda"), parse_rdf("4 2\nnum 4 2 0 4 32 9 32\n$\n"));
    std::vector<std::uint8_t> r(t->record_length(), 0);
    for (const std::int32_t v : values) {
      std::memcpy(&r[2], &v, 4);
      t->append(r.data());
    }
    // With 0 no key is stored at all, so a `.` selection has no sorted records to search.
    if (sorted) store_sort_key(*t, {KeyPart{1, std::uint8_t(kNumber | (kModeNarrow << 5)), 1, 4, 0}}, sorted);
    t->close();
  }
  std::vector<std::string> select(const std::string& selection) {
    Relation r(parse_relation_line("cisla"));
    RelationSelection where(r, selection);
    const RelationField num = *r.find_field("num");
    std::vector<std::string> out;
    while (where.next()) out.push_back(r.text(num) + "@" + std::to_string(r.main_record()));
    return out;
  }
  char cwd_[4096] = {};
};

TEST_F(RelationSelectionTest, BinarySearchFindsWhatAScanFinds) {
  std::vector<std::int32_t> values;
  // Gives 0 twice, 1 to 99 three times each and 100 once; the appended 50 makes `num = 50` match 3
  // + 1 = 4 records.
  for (int i = 1; i <= 300; ++i) values.push_back(i / 3);  // runs of equal keys
  values.push_back(50);  // appended after the sorted records
  values.push_back(7);
  struct Case {
    const char* selection;
    std::size_t count;
  };
  // The first 120 records end at key 40, so there the matches for 50 and 99 all lie past the
  // sorted part.
  for (const std::uint32_t sorted : {300u, 120u, 0u}) {
    make(values, sorted);
    for (const Case c : {Case{"(num = 50)", 4}, Case{"(num = 7/9 & num > 7)", 6}, Case{"(num >= 99)", 4},
                         Case{"(num > 98)", 4}, Case{"(num = 0)", 2}, Case{"(num = 1000)", 0},
                         Case{"(num = 10 | num = 20)", 6}}) {
      SCOPED_TRACE(std::string(c.selection) + " sorted " + std::to_string(sorted));
      const auto scanned = select(c.selection);
      EXPECT_EQ(scanned.size(), c.count);
      EXPECT_EQ(select(std::string(c.selection) + "."), scanned);
    }
  }
}

TEST_F(RelationSelectionTest, EndingsAndErrors) {
  make({1, 2, 3}, 3);
  Relation r(parse_relation_line("cisla"));
  EXPECT_TRUE(RelationSelection(r, "(num = 1):").show_image());
  EXPECT_TRUE(RelationSelection(r, "(num = 1) .").binary());
  EXPECT_TRUE(RelationSelection(r, "").empty());
  // In turn: an unknown field, a missing opening parenthesis, and text after the closing one that
  // is no known ending.
  for (const auto& [text, error] : std::vector<std::pair<const char*, int>>{
           {"(neni = 1)", 100}, {"num = 1", 121}, {"(num = 1) x", 63}}) {
    SCOPED_TRACE(text);
    try {
      RelationSelection s(r, text);
      ADD_FAILURE() << "accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, error);
    }
  }
}

TEST_F(RelationSelectionTest, MissingTableIsError44) {
  try {
    // The line itself is well formed, so the error comes from opening the table.
    Relation r(parse_relation_line("chybi"));
    ADD_FAILURE() << "opened";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 44);
  }
}

}  // namespace
}  // namespace telun::data::modules
