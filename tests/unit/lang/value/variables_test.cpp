// variables_test.cpp — the variable area: string capacity and long form, element names,
// scopes, references, system variables, area full, and variable files.
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "lang/value/date_time_value.h"
#include "lang/value/day_numbers.h"
#include "lang/value/system_vars.h"
#include "lib/varsave.h"
#include "shell/memory_blocks.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "values_fixture.h"

namespace telun::lang::test {
namespace {

// Checks how the variable area lays out, finds, moves, scopes and saves its entries, with the
// tests run once in each of the four number formats. Nearly all of them work on the shared area
// that SetUp has just reset; the area-full test builds a small one of its own. Several read raw
// bytes and entry positions, so they depend on the entry layout of name length, name, type and
// value. Slots remember a position together with the area's generation, and comparing generations
// tells whether that position is still current.
class Variables : public PrecisionTest {};

// A missing name and a variable that is not a string both give "?", so a wrong lookup shows up as
// a failed text comparison.
std::string text_of(std::string_view name) {
  const Lookup r = variables().find(name);
  return r.found && r.type == VarType::string ? std::string(variables().string_at(r.value)) : "?";
}

TEST_P(Variables, StringCapacityAndLongForm) {
  VariableArea& area = variables();
  area.store_string("s", std::string(20, 'x'));
  // The entry's start is read once and used again after the later stores, since resizing s changes
  // its length but not where it begins.
  const std::uint32_t e = area.find_plain("s").entry;
  const std::uint32_t size20 = area.entry_size(e);
  area.store_string("s", std::string(10, 'y'));
  // A shorter text keeps the room of the longer one: 10 characters still occupy the entry made for
  // 20.
  EXPECT_EQ(area.entry_size(e), size20);
  EXPECT_EQ(text_of("s"), std::string(10, 'y'));
  area.store_string("s", std::string(25, 'z'));
  // Growth is exact, without spare room: going from 20 to 25 characters adds 5 bytes.
  EXPECT_EQ(area.entry_size(e), size20 + 5);
  area.store_string("l", std::string(200, 'q'));
  const Lookup l = area.find("l");
  // At 200 characters the long form is used: 0x80 in the first value byte, then the length, which
  // here fits in the next byte.
  EXPECT_EQ(area.data()[l.value], 0x80);
  EXPECT_EQ(area.data()[l.value + 1], 200);
  EXPECT_EQ(text_of("l"), std::string(200, 'q'));
  EXPECT_EQ(text_of("s"), std::string(25, 'z'));  // entries after a resized one still found
}

// A text stored through a slot leaves the same value bytes as one stored through the name,
// and one that fits the string's capacity moves nothing (the generation stays).
TEST_P(Variables, StringStoresThroughASlotMatchStoresThroughTheName) {
  VariableArea& area = variables();
  VarSlot slot;
  const auto value_bytes = [&](std::string_view name) {
    const Lookup l = area.find_plain(name);
    // The header is a length byte, the name and a type byte, 3 bytes for "t". What remains of the
    // entry is compared whole, so bytes kept behind a shortened text must match too.
    const std::uint32_t header = 1 + static_cast<std::uint32_t>(name.size()) + 1;
    return std::string(reinterpret_cast<const char*>(area.data()) + l.value, area.entry_size(l.entry) - header);
  };
  // The lengths go up and down on purpose: "ab" after "abc" reuses room, "abcd" needs more, and
  // 127, 128 and 300 lie around and beyond the short form's limit.
  const std::vector<std::string> texts = {"", "abc", "ab", "abcd", "", std::string(127, 'm'), "short again",
                                          std::string(128, 'n'), "x", std::string(300, 'o'), ""};
  for (const auto& text : texts) {
    area.store_string("s", text);
    // Read after the store to s, because that store may itself move t and make the slot stale;
    // only the store through the slot is being measured.
    const std::uint64_t before = area.generation();
    // Must be worked out before the store below overwrites these bytes. In the short form the
    // capacity byte follows the current text, so with "ab" stored it is at value + 3. The
    // generation test comes first, which keeps an unfilled or stale slot from being used as a
    // position.
    const bool fits = slot.generation == before && slot.type == VarType::string && text.size() <= kShortStringMax &&
                      !(area.data()[slot.value] & 0x80) &&
                      text.size() <= area.data()[slot.value + 1 + area.data()[slot.value]];
    // This call also fills the slot, which is how the next round comes to have a position to
    // reuse.
    area.store_string("t", text, slot);
    EXPECT_EQ(value_bytes("t"), value_bytes("s")) << text.size();
    EXPECT_EQ(text_of("t"), text);
    if (fits) {
      EXPECT_EQ(area.generation(), before) << text.size();
    }
  }
}

// A caller's slot stays good across a call level that changed nothing before its own slice,
// and goes stale when the call moved the caller's entries (a global text grew, a global was
// made, a caller's variable was removed).
TEST_P(Variables, CallerSlotsAcrossACallLevel) {
  const struct {
    const char* what;
    std::function<void(VariableArea&)> in_call;
    bool kept;
  } cases[] = {
      {"locals only", [](VariableArea& a) { a.store_number("p", Num::integer(1)); a.store_string("q", "abc"); }, true},
      {"a global number changed in place", [](VariableArea& a) { a.store_number("g", Num::integer(9)); }, true},
      {"a global text grew", [](VariableArea& a) { a.store_string("t", std::string(40, 'x')); }, false},
      {"a local made global", [](VariableArea& a) { a.store_number("p", Num::integer(1)); a.make_global("p", false); }, false},
  };
  for (const auto& c : cases) {
    VariableArea& area = variables();
    area.reset();
    area.store_string("t", "ab");
    area.store_number("g", Num::integer(2));
    // Global entries are kept at the front of their level, so t and g end up ahead of x. That is
    // why t growing from 2 to 40 characters shifts x, while overwriting the number g does not.
    area.make_global("t", false);
    area.make_global("g", false);
    area.store_number("x", Num::integer(5));
    VarSlot slot;
    // The slot is filled in the caller's level, before the call is opened, and is not touched
    // again until the call has closed.
    ASSERT_TRUE(area.find("x", slot).found);
    area.open_level();
    c.in_call(area);
    area.close_level();
    EXPECT_EQ(slot.generation == area.generation(), c.kept) << c.what;
    // Whether the slot was kept or went stale, a lookup through it must give the right entry; the
    // plain lookup below confirms the position.
    const Lookup x = area.find("x", slot);
    ASSERT_TRUE(x.found) << c.what;
    EXPECT_EQ(number_text(area.number_at(x.value)), "5") << c.what;
    EXPECT_EQ(x.value, area.find_plain("x").value) << c.what;
  }
}

TEST_P(Variables, ElementNamesAndFolding) {
  setn("i = 2");
  setn("a{5} = 1");
  setn("m{i, 7} = 2");
  // Each index is padded to three digits and appended to the name, so a{5} is a005 and m{i, 7}
  // with i = 2 is m002007.
  EXPECT_TRUE(variables().find("a005").found);
  EXPECT_TRUE(variables().find("m002007").found);
  std::size_t pos = 0;
  // Plain names are folded to lower case. The position is set back to 0 before each further call
  // because read_name moves it forward.
  EXPECT_EQ(read_name("Pocet_1x", pos), "pocet_1x");
  pos = 0;
  // A name in angle brackets may hold blanks and punctuation; the brackets go and a $ is put in
  // front.
  EXPECT_EQ(read_name("<any name!>", pos), "$any name!");
  pos = 0;
  EXPECT_EQ(error_of([&] { read_name("<open", pos); }), kErrNameEnd);
  pos = 0;
  EXPECT_EQ(error_of([&] { read_name("9abc", pos); }), kErrName);
}

TEST_P(Variables, ScopesAndExports) {
  VariableArea& area = variables();
  setn("g = 1");
  setn("hidden = 2");
  area.make_global("g", false);
  area.open_level();
  EXPECT_TRUE(area.find("g").found);
  EXPECT_FALSE(area.find("hidden").found);
  // A number of zero bytes reads as 0, which tells this local g apart from the global g holding 1.
  area.store_local("g", VarType::number, std::string(number_format().size(), '\0'));
  EXPECT_EQ(value_text("g"), "0");  // the local one wins
  area.open_level();
  EXPECT_TRUE(area.find("g").found) << "a global stays visible from every deeper level";
  area.close_level();
  setn("r = 7");
  // An unbound name exists but is not found until something is assigned to it.
  area.store_unbound("p");
  EXPECT_FALSE(area.find("p").found);
  setn("p = 3");
  EXPECT_EQ(value_text("p"), "3");
  // hidden belongs to the caller and is not global, so this level cannot see it and has nothing to
  // export.
  EXPECT_EQ(error_of([&] { area.export_variable("hidden", false); }), kErrNoSuchVariable);
  area.export_variable("r", false);
  EXPECT_FALSE(area.find("r").found);  // now in the caller's local part
  area.close_level();
  EXPECT_EQ(value_text("r"), "7");
  EXPECT_EQ(value_text("g"), "1");
  // Level 0 is current again, so there is no caller to export to.
  EXPECT_EQ(error_of([&] { area.export_variable("g", false); }), kErrNoCallingLevel);
  area.open_level();
  setn("r = 1");
  // The caller already holds r from the first export, and a second one is refused rather than
  // overwriting the 7.
  EXPECT_EQ(error_of([&] { area.export_variable("r", false); }), kErrExportExists);
  EXPECT_EQ(error_of([&] { area.make_global("nothing", false); }), kErrNoSuchVariable);
  // While this is on, a newly stored variable becomes global at once, so shared is visible one
  // level deeper without make_global.
  area.set_global_stores(true);
  setn("shared = 5");
  area.set_global_stores(false);
  area.open_level();
  EXPECT_TRUE(area.find("shared").found);
  area.close_level();
  area.close_level();
}

TEST_P(Variables, SystemVariables) {
  VariableArea& area = variables();
  EXPECT_EQ(area.entry_name(area.system_position(sv_uxx)), "$uxx");
  // $uxx is the last system variable: level 0 begins right where its entry ends.
  EXPECT_EQ(area.level_begin(0), area.system_position(sv_uxx) + area.entry_size(area.system_position(sv_uxx)));
  // The number assigned to $strlen shows through $key as the character with that code, 65 being
  // "A".
  setn("$strlen = 65");
  EXPECT_EQ(text_of("$key"), "A");
  EXPECT_EQ(error_of([] { sets("$key = \"too long\""); }), kErrSystemSize);
  EXPECT_EQ(text_of("$time").size(), 8u);
  EXPECT_EQ(text_of("$time")[2], ':');
  EXPECT_EQ(text_of("$date")[2], '.');
  std::tm tm = os::local_time(os::wall_clock_ms() / 1000);
  const std::int64_t today = dates::day_number({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
  EXPECT_EQ(value_text("$d2000"), std::to_string(today));
  const Lookup first = area.find("$dt");
  const Num a = area.number_at(first.value);
  EXPECT_EQ(a.kind, Num::Kind::date_time);
  // $dt packs the clock as a date-and-time value (read again when the hour turned meanwhile).
  const DateTime now = split_date_time(a);
  // The clock is read a second time because the hour or day may turn between the first reading and
  // $dt; either one is accepted. An hour has 36000 tenths, so 14:30 is 522000 tenths and divides
  // to 14.
  const std::tm after = os::local_time(os::wall_clock_ms() / 1000);
  EXPECT_TRUE(now.tenths / 36000 == tm.tm_hour || now.tenths / 36000 == after.tm_hour);
  EXPECT_TRUE(now.day == today || now.day == dates::day_number({after.tm_year + 1900, after.tm_mon + 1, after.tm_mday}));
  // $dt counts tenths of a second, so a wait of 210 ms is long enough to change it.
  os::sleep_ms(210);
  const Num b = area.number_at(area.find("$dt").value);
  EXPECT_NE(a.v, b.v);
  EXPECT_EQ(value_text("$esc"), "27");
  EXPECT_EQ(value_text("$wtr"), "0");
  // The constant sv_wxx and the name $wtr refer to the same entry.
  EXPECT_EQ(area.entry_name(area.system_position(sv_wxx)), "$wtr");
  EXPECT_EQ(text_of("$c01"), "<008>");  // a slot the init file leaves out: the default attribute
  EXPECT_EQ(text_of("$c99"), "<000>");  // past the slot table
}

TEST_P(Variables, AreaFullKeepsTheFirstSeventeen) {
  // A hundred texts of 60 characters need over 6000 bytes, so an area of 2000 must run full before
  // the loop ends.
  VariableArea small(2000);
  std::string err;
  const int error = error_of([&] {
    for (int i = 0; i < 100; ++i) small.store_string("v" + std::to_string(i), std::string(60, 'x'));
  });
  EXPECT_EQ(error, kErrAreaFull);
  // Running full drops more than the store that failed: v0, stored long before, is gone and so is
  // $d2000, while $user remains.
  EXPECT_FALSE(small.find_plain("v0").found);
  EXPECT_TRUE(small.find_plain("$user").found);
  EXPECT_FALSE(small.find_plain("$d2000").found);
}

TEST_P(Variables, VariableFilesRoundTripAndRejectBadFiles) {
  char dir[] = "/tmp/varsaveXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/v.var";
  VariableArea& area = variables();
  setn("n = -12.5");
  sets("s = \"text\"");
  area.make_global("s", false);
  area.store_logical("f", true);
  ASSERT_TRUE(save_variables(area, file));
  // Copied out, because the bytes in the area change with the reset and the loads that follow.
  const std::string saved(area.level_bytes(0));

  area.reset();  // another run
  setn("other = 1");
  ASSERT_TRUE(load_variables(area, file, false));
  // Loading without append replaces the level, so its bytes equal the saved ones and other
  // disappears.
  EXPECT_EQ(std::string(area.level_bytes(0)), saved);
  EXPECT_EQ(value_text("n"), "-12.5");
  EXPECT_FALSE(area.find("other").found);
  // The exposed part is exactly the first entry: s, the one global, keeps that standing through
  // the file.
  EXPECT_EQ(area.exposed_end(0) - area.level_begin(0), area.entry_size(area.level_begin(0)));

  setn("extra = 2");
  ASSERT_TRUE(load_variables(area, file, true));
  // Appending does not merge equal names: n, s, f and extra are 4 entries, and the file's 3 come
  // on top.
  EXPECT_EQ(area.entries_of_level(0).size(), 7u);

  std::string data;
  ASSERT_TRUE(os::read_file(file, data));
  const std::string before(area.level_bytes(0));
  // Three kinds of damage: a file cut short by 7 bytes, text that is no entry list, and one too
  // short for the 4-byte size at the end.
  for (const std::string& bad : {data.substr(0, data.size() - 7), std::string("\x05hello\x09garbage"), std::string("ab")}) {
    ASSERT_TRUE(os::write_file(file, bad));
    EXPECT_EQ(error_of([&] { load_variables(area, file, false); }), kErrVarFile);
    // A refused file must leave the level byte for byte as it was, even when loading would have
    // replaced it.
    EXPECT_EQ(std::string(area.level_bytes(0)), before);
  }
  // A missing file is reported by the result, not raised as an error like a damaged one.
  EXPECT_FALSE(load_variables(area, std::string(dir) + "/missing", false));
  os::remove_file(file);
  rmdir(dir);
}

TEST_P(Variables, VariableFilesNeverNameLiveBlocks) {
  // A file record and a binding whose block numbers are blocks of this run.
  mem::init_blocks();
  const mem::BlockNumber live = mem::new_block(3072);
  ASSERT_NE(live, 0);
  std::string record(1, '\x01');
  record += "w";
  record += static_cast<char>(VarType::file);
  std::string value(kFileRecordSize, '\0');
  // The block number is stored low byte first.
  value[kFileBufferBlockOffset] = static_cast<char>(live & 0xFF);
  value[kFileBufferBlockOffset + 1] = static_cast<char>(live >> 8);
  record += value;
  std::string binding("\x01" "b");
  binding += static_cast<char>(VarType::binding);
  std::string bvalue(97, '\0');
  std::memcpy(&bvalue[4], &live, 2);
  binding += bvalue;
  const std::string entries = record + binding;
  // The entries must pass as well formed; otherwise the load would refuse them and the block
  // numbers would never be put to the test.
  ASSERT_TRUE(VariableArea::entries_valid(entries));
  char dir[] = "/tmp/varloadXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/v.var";
  std::string data = entries;
  // The file ends with the size of its exposed part. Giving the full size makes both entries
  // exposed.
  const auto exposed = static_cast<std::uint32_t>(entries.size());
  data.append(reinterpret_cast<const char*>(&exposed), 4);
  ASSERT_TRUE(os::write_file(file, data));
  VariableArea& area = variables();
  // Each load that replaces the level releases what the entries before it hold.
  for (const bool append : {false, true, false, false}) {
    ASSERT_TRUE(load_variables(area, file, append));
    const Lookup w = area.find("w");
    ASSERT_TRUE(w.found);
    // Loading clears the stored block number, so a later release of this entry cannot free a block
    // it does not own.
    EXPECT_EQ(area.data()[w.value + kFileBufferBlockOffset], 0);
  }
  // block_used gives -1 for a freed block. This is checked after the repeated loads and before the
  // test frees the block itself.
  EXPECT_NE(mem::block_used(live), -1) << "the live block was freed";
  area.reset();
  mem::free_block(live);
  os::remove_file(file);
  rmdir(dir);
}

INSTANTIATE_TEST_SUITE_P(All, Variables, ::testing::ValuesIn(kAllPrecisions), precision_name);

}  // namespace
}  // namespace telun::lang::test
