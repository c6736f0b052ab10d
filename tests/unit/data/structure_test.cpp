// structure_test.cpp — ".rdf" parsing, system fields, the stored form and loading rules.
#include <gtest/gtest.h>

#include "error_of.h"
#include "data/field_types.h"
#include "data/rdf_parser.h"
#include "data/stored_structure.h"
#include "data/structure_loader.h"
#include "data/table_file.h"
#include "platform/os/files.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

// Checks record structures on their way from ".rdf" text through parse_rdf to a Structure, on to
// stored bytes with to_stored and back with from_stored, and finally the choice of source in
// load_structure. Most tests parse a short text and compare the resulting fields with numbers
// worked out by hand. The stored-form tests start from a parsed Structure, so they depend on the
// parser as well. Only the loading test needs files, and its steps build on each other in one
// temporary directory.
int error_of(const std::string& text) {
  return telun::test::error_of([&] { parse_rdf(text); });
}

TEST(RdfParser, HeaderLineMarks) {
  struct Case {
    const char* header;
    std::uint32_t bytes;
    int descriptor_length;
    std::uint16_t flags;
    bool system_fields;
  };
  // Bytes are twice N, less one with `.`. In these cases the descriptor length is 8 plus the name
  // length in words, plus one for `!`: `20 3 ! ~` gives 8 + 3 + 1 = 12. A name length already
  // above 2 is not changed by the system fields.
  const Case cases[] = {
      {"10", 20, 9, 0, false},                       // only N: one-word names, even length
      {"10 .", 19, 9, 0, false},                     // odd length
      {"20 3", 40, 11, 0, false},
      {"20 #", 40, 9, sf::kForeign, false},
      {"20 !", 40, 10, sf::kIndexedNames, false},
      {"20 +", 40, 10, sf::kSystemFieldsPlus, true},  // name length grows to 2
      {"20 ~", 40, 10, sf::kSystemFieldsTilde, true},
      {"20 +~", 40, 10, sf::kSystemFieldsPlus, true}, // `~` is ignored with `+`
      {"20 3 ! ~", 40, 12, sf::kIndexedNames | sf::kSystemFieldsTilde, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // The field line is the same for each header, so any difference in the result comes from the
    // marks.
    const Structure s = parse_rdf(std::string(c.header) + "\nab 2 1 0 4 32 4 13\n$\n");
    EXPECT_EQ(s.record_bytes(), c.bytes);
    EXPECT_EQ(s.descriptor_length(), c.descriptor_length);
    EXPECT_EQ(s.flags(), c.flags);
    EXPECT_EQ(s.has_system_fields(), c.system_fields);
    // The system fields add four to the one field of the text, while the record keeps the length
    // its header gives.
    EXPECT_EQ(s.field_count(), c.system_fields ? 5 : 1);
  }
}

TEST(RdfParser, FieldLineNumbers) {
  // After the name come type, position, a combined number, size, suffix, width and layout.
  // Positions count words from 1 in the text and from 0 in the Field, so 7 becomes 6. The combined
  // number holds decimals in the hundreds and the format below: 203 is 2 decimals, format 3.
  const Structure s = parse_rdf(
      "20 4\n"
      "name 2 1 0 10 58 10 13\n"
      "amount 4 7 203 4 32 9 32\n"
      "flag 1/1 9 305 8 32 3 32\n"
      "day 32 10 0 4 32 10 32\n"
      "big 16 12 0 4 32 9 32\n"
      "$\n");
  ASSERT_EQ(s.field_count(), 5);
  const Field name = s.field(0);
  EXPECT_EQ(name.name, "name");
  EXPECT_EQ(name.position, 0);
  EXPECT_EQ(name.size, 10);
  EXPECT_EQ(name.suffix, 58);
  EXPECT_EQ(name.layout, 13);
  const Field amount = s.field(1);
  EXPECT_EQ(amount.type, 4);
  EXPECT_EQ(amount.position, 6);
  EXPECT_EQ(amount.decimals, 2);
  EXPECT_EQ(amount.format, 3);
  EXPECT_EQ(s.field(2).decimals, 0);  // type 1 subtype 1 never has decimals
  EXPECT_EQ(s.field(2).format, 5);
  EXPECT_EQ(s.field(3).type, 14);     // field line type 32
  EXPECT_EQ(s.field(3).subtype, 1);
  EXPECT_EQ(s.field(4).type, 4);      // type 16 loads as 4 with auxiliary 1
  EXPECT_EQ(s.field(4).aux, 1u);
  EXPECT_STREQ(std::string(browser_category(s.field(1).type)).c_str(), "Numerický");
}

TEST(RdfParser, ValueListsAndComputedItems) {
  // A list line starts with its count, then pairs of number and text, the text enclosed in quotes
  // or at signs. Texts are padded to the field's width, here 5. A computed item takes its
  // expression from the line after it.
  const Structure s = parse_rdf(
      "20 3\n"
      "kind 9 1 0 8 32 5 32\n"
      "3 1 \"one\" 2 @two@ 3 \"@x\"\n"
      "kind2 9 2 0 8 32 0 32\n"
      "total 6 3 200 0 32 8 32\n"
      "amount*2\n"
      "$\n");
  const auto list = s.value_list(0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (std::pair<int, std::string>{1, "one  "}));
  EXPECT_EQ(list[1].second, "two  ");
  EXPECT_EQ(list[2].second, " x   ");  // a leading at sign becomes a space
  EXPECT_EQ(s.value_list(1), list);    // width 0 shares the list before it
  EXPECT_EQ(s.computed_text(2), "amount*2");
}

TEST(RdfParser, Errors) {
  struct Case {
    const char* text;
    int error;
  };
  // Error 12 means a line whose numbers cannot be read or are not seven; 13 means the text ended
  // while something was still due, be it `$` or a value list.
  const Case cases[] = {
      {"10\nab 2 1 0 4 32 4 13 9\n$\n", 12},  // more than seven numbers
      {"10\nab 2 1 0 4 32 4\n$\n", 12},       // fewer
      {"10\nab 2 1 0 4 32 4 13\n", 13},        // no `$`
      {"10\nab 2 1 x 4 32 4 13\n$\n", 12},
      {"x\n$\n", 12},
      {"10\nk 9 1 0 1 32 3 32\n", 13},         // value list missing
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
  // A bracketed index without the `!` mark ends the list.
  EXPECT_EQ(parse_rdf("10\na 2 1 0 2 32 2 32\nb[1] 2 2 0 2 32 2 32\n").field_count(), 1);
}

TEST(RdfParser, SystemFieldsAtRecordEnd) {
  const Structure s = parse_rdf("30 +\nab 2 1 0 4 32 4 13\n$\n");
  struct Expect { const char* name; int type, position, size; };
  // Sizes are bytes and positions are words, so the fields lie end to end: with 30 words, 18 to
  // 19, 20 to 22, 23 to 25 and 26 to 28. That leaves word 29 free.
  const Expect sys[] = {{"#cv", 4, 30 - 12, 4}, {"#dv", 18, 30 - 10, 6}, {"#dz", 18, 30 - 7, 6}, {"#au", 11, 30 - 4, 6}};
  for (int i = 0; i < 4; ++i) {
    const Field f = s.field(1 + i);
    EXPECT_EQ(f.name, sys[i].name);
    EXPECT_EQ(f.type, sys[i].type);
    EXPECT_EQ(f.position, sys[i].position);
    EXPECT_EQ(f.size, sys[i].size);
  }
  EXPECT_EQ(s.checksum_word(), 29);  // the last word stays for the checksum
}

TEST(RdfParser, RepeatedGroupsSetDirectoryOptions) {
  // The two numbers after the slashes are the levels and the shift. Without `!` the line `item[4]`
  // would end the field list.
  const Structure s = parse_rdf("60 2 ! /2/3\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 5 32 5 32\n$\n");
  EXPECT_EQ(s.directory_levels(), 2);
  EXPECT_EQ(s.directory_shift(), 3);
  EXPECT_EQ(s.fixed_bytes(), 100u);  // 120 bytes less 4 × 5 bytes of group
  const Field item = s.field(1);
  EXPECT_EQ(item.size, 4);           // the group count
  EXPECT_EQ(item.aux, 10u + (20u << 16));
}

TEST(StoredStructure, RoundTripKeepsDescriptorsListsAndItems) {
  const Structure s = parse_rdf(
      "40 3 ~\nkind 9 1 0 8 32 5 32\n2 1 \"a\" 2 \"b\"\ntotal 6 2 0 0 32 8 32\nx+1\nmemo 22 3 0 10 32 10 32\n$\n");
  const auto stored = to_stored(s);
  EXPECT_EQ(stored[0] & 0x3F, 19);
  auto back = from_stored(stored.data(), stored.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->field_count(), s.field_count());
  // The loop also covers the four system fields that `~` adds after the three of the text.
  for (int i = 0; i < s.field_count(); ++i) {
    Field a = s.field(i), b = back->field(i);
    if (a.type >= 22 && a.type <= 24) a.size = 0;  // long fields are stored without a size
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.layout, b.layout);
    EXPECT_EQ(a.width, b.width);
  }
  EXPECT_EQ(back->value_list(0), s.value_list(0));
  EXPECT_EQ(back->computed_text(1), "x+1");
  // Storing the loaded structure again must give the same bytes, which also catches differences in
  // parts the loop does not compare.
  EXPECT_EQ(to_stored(*back), stored);
}

TEST(StoredStructure, SystemFlagWithoutFieldsLoadsWithoutThem) {
  const Structure plain = parse_rdf("20 2\nab 2 1 0 4 32 4 13\n$\n");
  auto stored = to_stored(plain);
  // The loaded flags keep this bit as it was stored, but has_system_fields depends on the
  // descriptors being there, so a caller cannot take one for the other.
  stored[37] |= 0x80;  // flag 2 set, but no "#cv" descriptor follows
  auto back = from_stored(stored.data(), stored.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->flags() & sf::kSystemFieldsTilde);
  EXPECT_FALSE(back->has_system_fields());
  EXPECT_EQ(back->field_count(), 1);
}

TEST(StoredStructure, ShiftTwoIsStoredAsZero) {
  // `/3` gives only the levels; the shift is then 2. A stored shift of 0 has to load as 2 again,
  // or the value would be lost on the way.
  const Structure s = parse_rdf("60 2 ! /3\nitem[2] 21 1 0 5 32 5 32\n$\n");
  const auto stored = to_stored(s);
  EXPECT_EQ(stored[36], 3);  // levels 3, shift 2 stored as 0
  EXPECT_EQ(from_stored(stored.data(), stored.size())->directory_shift(), 2);
}

using StructureLoading = TableTest;

TEST_F(StructureLoading, FindsRdfTextDataFileAndXdf) {
  const std::string rdf = "10 2\nab 2 1 0 4 32 4 13\n$\n";
  ASSERT_TRUE(os::write_file(path("cust.rdf"), rdf));
  EXPECT_EQ(load_structure(path("cust.rda")).source, StructureSource::rdf_text);
  // cust.rdf is still there, so this shows that the structure stored in the data file wins over
  // the text. The table is closed before the loader opens it.
  TableFile::create(path("cust.rda"), parse_rdf(rdf))->close();
  EXPECT_EQ(load_structure(path("cust.rda")).source, StructureSource::stored);
  ASSERT_TRUE(save_xdf(path("lib.xdf"), parse_rdf(rdf), "orders"));
  // No orders.rda or orders.rdf exists. The structure is found by the name `orders` saved inside
  // lib.xdf, in the directory passed as the second argument; the library's own file name plays no
  // part.
  const LoadedStructure x = load_structure(path("orders.rda"), {dir_});
  EXPECT_EQ(x.source, StructureSource::xdf);
  EXPECT_EQ(x.structure.field(0).name, "ab");
  // The same directory is searched, but its library holds no `none`, so the lookup ends in error
  // 44.
  EXPECT_EQ(telun::test::error_of([&] { load_structure(path("none.rda"), {dir_}); }), 44);
}

}  // namespace
}  // namespace telun::data::test
