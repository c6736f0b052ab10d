// table_file_test.cpp — ".rda" layout at its offsets, record round trips, checksums,
// headerless files, containers, scrambling, system fields, journal and null table.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "error_of.h"
#include "data/field_values.h"
#include "data/journal.h"
#include "data/rdf_parser.h"
#include "data/record_checksum.h"
#include "data/record_stamps.h"
#include "data/table_file.h"
#include "platform/os/files.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

// Checks the table file layer from two sides: through its own calls, and against the raw bytes
// left on disk after close. A typical test parses a textual structure, creates a table from it in
// the test's own directory, appends records made by record_with, then closes and reopens the table
// or inspects the file at fixed offsets. Since record contents depend only on a seed, expected
// records are rebuilt from their number instead of being kept. Refusals are compared as error
// numbers, with 0 meaning that nothing was thrown. Keys, checksum strictness, author and cache
// timing come from settings(), so a test sets them before the call that depends on them.
const char* kPlainRdf = "10 2\nname 2 1 0 8 32 8 13\nnum 4 5 200 4 32 9 32\n$\n";

std::string bytes_of(const std::string& path) {
  std::string data;
  os::read_file(path, data);
  return data;
}

// Numbers in the file are little-endian: the bytes FF FF 01 00 read as 0x0001FFFF. The caller must
// make sure that at + 4 lies within the string, as nothing here checks it.
std::uint32_t u32(const std::string& b, std::size_t at) { return get32(reinterpret_cast<const std::uint8_t*>(b.data() + at)); }
std::uint16_t u16(const std::string& b, std::size_t at) { return get16(reinterpret_cast<const std::uint8_t*>(b.data() + at)); }

// Gives 0 if the file opens and closes without an error, otherwise the number of the error thrown.
// The optional structure is what a headerless file needs in order to be read, and what a file with
// a header is compared with.
int open_error(const std::string& path, const Structure* s = nullptr) {
  return telun::test::error_of([&] { TableFile::open(path, s)->close(); });
}

// Leaves the first two bytes zero, since they are the record's status word and not data, and fills
// the rest with seed * 31 + i cut to a byte: seed 1 gives 33 at byte 2, 34 at byte 3. The last
// word of a fixed record is filled too, but append and write replace it with the checksum, so
// comparisons with a fresh pattern leave that word out.
std::vector<std::uint8_t> record_with(const TableFile& t, std::uint32_t seed) {
  std::vector<std::uint8_t> r(t.record_length(), 0);
  for (std::size_t i = 2; i < r.size(); ++i) r[i] = std::uint8_t(seed * 31 + i);
  return r;
}

// A table of the plain structure holding one record; returns the file's bytes.
std::string table_with_one_record(const std::string& path, std::uint32_t seed) {
  auto t = TableFile::create(path, parse_rdf(kPlainRdf));
  auto r = record_with(*t, seed);
  t->append(r.data());
  t->close();
  return bytes_of(path);
}

using TableFileTest = TableTest;

// Rebuilds each header field from the sizes of one known table. The plain structure has 10 words,
// so a record takes 20 bytes: status in word 0, name in words 1 to 4, num from word 5, checksum in
// word 9.
TEST_F(TableFileTest, HeaderFieldsAtTheirOffsets) {
  const std::string b = table_with_one_record(path("t.rda"), 1);
  // The structure size is 24 bits wide but not stored in one piece: the low 16 bits are at 0x0E
  // and the high byte at 0x49, because the record count already starts at 0x10.
  const std::uint32_t size = u16(b, 0x0E) | (std::uint32_t(std::uint8_t(b[0x49])) << 16);
  EXPECT_EQ(u32(b, 0x00), 0xFFFFFFFFu);
  EXPECT_EQ(u16(b, 0x08), 20);
  EXPECT_EQ(u32(b, 0x0A), 104u);
  EXPECT_EQ(u32(b, 0x10), 1u);
  EXPECT_EQ(u32(b, 0x2A), 104 + size);
  EXPECT_EQ(u32(b, 0x18), 104 + size + 40);  // past the 40-byte trailer
  EXPECT_EQ(u32(b, 0x04), 104 + size + 40);  // fixed length: records follow
  EXPECT_EQ(u16(b, 0x24), 0);
  EXPECT_EQ(u16(b, 0x26), 9);                // 20 bytes / 2 - 1
  EXPECT_EQ(b.size(), u32(b, 0x04) + 20);
  const std::uint8_t* rec = reinterpret_cast<const std::uint8_t*>(b.data() + u32(b, 0x04));
  EXPECT_EQ(u16(b, 0x28), record_checksum(rec, 9));  // table checksum = sum of record checksums
  EXPECT_EQ(std::uint8_t(b[104]) & 0x3F, 19);        // stored structure header
}

// The sum wraps at 16 bits: 12345 + 1 + 2 + 65535 is 77883, which is stored as 12347. The second
// argument is the index of the checksum word as well as the number of words summed, so word 3
// itself stays out of the sum. Changing one bit of word 1 is then enough to break the match.
TEST_F(TableFileTest, ChecksumIsSeedPlusWordSum) {
  std::uint8_t r[8] = {1, 0, 2, 0, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(stamp_checksum(r, 3), std::uint16_t(12345 + 1 + 2 + 0xFFFF));
  EXPECT_TRUE(checksum_holds(r, 3));
  r[2] ^= 1;
  EXPECT_FALSE(checksum_holds(r, 3));
}

// The two reserved values are set to something other than zero on purpose, so that a zero after
// decoding shows they are dropped and not carried through. The size 0x012345 has three different
// bytes, which tells a swapped or lost high byte apart.
TEST_F(TableFileTest, HeaderTailBytesReadAsZeroAndSizeUsesHighByte) {
  TableHeader h;
  h.structure_size = 0x012345;
  h.reserved_66 = 7;
  h.reserved_67 = 9;
  const auto raw = encode_header(h);
  EXPECT_EQ(raw[0x0E], 0x45);
  EXPECT_EQ(raw[0x0F], 0x23);
  EXPECT_EQ(raw[0x49], 0x01);
  const TableHeader back = decode_header(raw.data());
  EXPECT_EQ(back.structure_size, 0x012345u);
  EXPECT_EQ(back.reserved_66, 0);
  EXPECT_EQ(back.reserved_67, 0);
}

// One structure text and the number of records to write with it. The pointer itself serves as the
// identity of the structure when the test is named, so use the named constants and not a literal.
struct RoundTripCase {
  const char* rdf;
  std::uint32_t records;
};

class RoundTrip : public TableTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Writes n records, closes, and reads them back through a newly opened table, so the data must
// come from the file and not from the writer's buffers.
TEST_P(RoundTrip, RecordsReadBackAsWritten) {
  const Structure s = parse_rdf(GetParam().rdf);
  const std::uint32_t n = GetParam().records;
  {
    // Runs of more than 1000 records get a 64 KiB write buffer; smaller ones pass 0, so both ways
    // of appending are covered.
    auto t = TableFile::create(path("r.rda"), s, CreateOptions{.buffer_size = n > 1000 ? std::size_t(1) << 16 : 0});
    for (std::uint32_t i = 1; i <= n; ++i) {
      auto r = record_with(*t, i);
      // Variable records cycle through three lengths, with 0, 10 or 20 bytes beyond the fixed
      // part, so neighbours differ in size and a wrong offset shows up. Fixed-length tables pass 0
      // and take the structure's record length.
      const std::uint32_t len = t->variable_length() ? std::uint32_t(s.fixed_bytes() + (i % 3) * 10) : 0;
      ASSERT_EQ(t->append(r.data(), len), i);
    }
    t->close();
  }
  auto t = TableFile::open(path("r.rda"));
  ASSERT_EQ(t->count(), n);
  std::vector<std::uint8_t> got(t->record_length());
  for (std::uint32_t i = 1; i <= n; ++i) {
    std::uint32_t len = 0;
    ASSERT_EQ(t->read(i, got.data(), &len), kRecordLive) << i;
    auto want = record_with(*t, i);
    const std::uint32_t cmp = t->variable_length() ? std::uint32_t(s.fixed_bytes() + (i % 3) * 10) : t->record_length();
    ASSERT_EQ(len, cmp);
    const int ck = s.checksum_word();
    // Compares the bytes between the status word and the checksum word. In the plain structure the
    // checksum is word 9, so this covers 16 bytes from byte 2.
    ASSERT_EQ(std::memcmp(got.data() + 2, want.data() + 2, std::size_t(ck) * 2 - 2), 0) << i;
    // In a variable record data may follow the checksum word, and that part is compared
    // separately. With the plain structure 9 * 2 + 2 equals the length of 20, so nothing is left
    // and the second comparison is skipped.
    if (cmp > std::uint32_t(ck * 2 + 2)) {
      ASSERT_EQ(std::memcmp(got.data() + ck * 2 + 2, want.data() + ck * 2 + 2, cmp - ck * 2 - 2), 0);
    }
  }
  EXPECT_EQ(t->read(n + 1, got.data()), kRecordMissing);
}

// The number after the first slash is the depth of the record directory. Each level multiplies the
// capacity by 32, so /2 holds 32 * 32 = 1024 records and /4 holds 1048576, enough for the run of
// 100000.
const char* kVariableRdf = "60 2 ! /2\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 10 32 10 32\n$\n";
const char* kVariableShift3Rdf = "60 2 ! /4/3\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 10 32 10 32\n$\n";
const char* kVariable8Rdf = "60 2 ! /8\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 10 32 10 32\n$\n";
const char* kVariable9Rdf = "60 2 ! /9/3\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 10 32 10 32\n$\n";

// The counts 31, 32 and 33 lie around one full directory block, where the 33rd record needs a
// second one. The deep trees of 8 and 9 levels are run with 40 records, which also crosses that
// border.
INSTANTIATE_TEST_SUITE_P(Counts, RoundTrip,
                         ::testing::Values(RoundTripCase{kPlainRdf, 1}, RoundTripCase{kPlainRdf, 31},
                                           RoundTripCase{kPlainRdf, 32}, RoundTripCase{kPlainRdf, 33},
                                           RoundTripCase{kPlainRdf, 100000}, RoundTripCase{kVariableRdf, 1},
                                           RoundTripCase{kVariableRdf, 31}, RoundTripCase{kVariableRdf, 32},
                                           RoundTripCase{kVariableRdf, 33}, RoundTripCase{kVariableShift3Rdf, 1000},
                                           RoundTripCase{kVariableShift3Rdf, 100000},
                                           RoundTripCase{kVariable8Rdf, 40}, RoundTripCase{kVariable9Rdf, 40}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                           // Compares pointers, not text, and anything unknown falls through to
                           // the last name. A new structure needs its own branch here, or its
                           // tests would be named after the nine-level one and could clash, while
                           // gtest requires unique names.
                           const char* kind = info.param.rdf == kPlainRdf ? "fixed"
                                              : info.param.rdf == kVariableRdf       ? "variable"
                                              : info.param.rdf == kVariableShift3Rdf ? "variable64"
                                              : info.param.rdf == kVariable8Rdf      ? "variable8levels"
                                                                                     : "variable9levels";
                           return std::string(kind) + "_" + std::to_string(info.param.records);
                         });

// A single directory level holds 32 records, so the 33rd append has to fail with 47. The count
// must still be 32 afterwards: a refused append may not leave a half-counted record.
TEST_F(TableFileTest, VariableLengthBeyondDirectoryIsAnError) {
  auto t = TableFile::create(path("v.rda"), parse_rdf("60 2 ! /1\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 10 32 10 32\n$\n"));
  auto r = record_with(*t, 1);
  for (int i = 0; i < 32; ++i) t->append(r.data());
  EXPECT_EQ(telun::test::error_of([&] { t->append(r.data()); }), 47);
  EXPECT_EQ(t->count(), 32u);
}

// Overwrites only the record count at 0x10 of a file that really holds three records, then opens
// it. The unchanged count of 3 is the control case; it shows that the patching itself does no
// harm.
TEST_F(TableFileTest, RecordCountPastWhatTheDirectoryHoldsIsRefused) {
  const struct {
    const char* rdf;
    std::uint32_t count;
    int error;
  } cases[] = {
      {kVariableRdf, 3, 0},
      {kVariableRdf, 1025, 58},        // two levels hold 1024
      {kVariableRdf, 0x80000000, 58},
      {kVariable9Rdf, 0x80000000, 58},  // within the tree, but no file holds its leaves
      {kVariable9Rdf, 2000, 58},
  };
  for (const auto& c : cases) {
    auto t = TableFile::create(path("d.rda"), parse_rdf(c.rdf));
    for (std::uint32_t i = 1; i <= 3; ++i) {
      auto r = record_with(*t, i);
      t->append(r.data());
    }
    t->close();
    std::string b = bytes_of(path("d.rda"));
    put32(reinterpret_cast<std::uint8_t*>(b.data()) + 0x10, c.count);
    ASSERT_TRUE(os::write_file(path("d.rda"), b));
    ASSERT_EQ(open_error(path("d.rda")), c.error) << c.count;
    // Opening may not repair or rewrite anything, whether it succeeds or is refused.
    EXPECT_EQ(bytes_of(path("d.rda")), b);
    std::remove(path("d.rda").c_str());
  }
}

TEST_F(TableFileTest, RewriteGrowsVariableRecordAndKeepsOthers) {
  auto t = TableFile::create(path("v.rda"), parse_rdf(kVariableRdf));
  const std::uint32_t fixed = t->structure().fixed_bytes();
  for (std::uint32_t i = 1; i <= 3; ++i) {
    auto r = record_with(*t, i);
    t->append(r.data(), fixed);
  }
  auto big = record_with(*t, 9);
  // The null argument stands where an earlier copy of the record could be given for comparison;
  // the last one is the new length. Record 2 grows from the fixed part to the full length, and
  // record 3 must keep its own short length.
  t->write(2, big.data(), nullptr, t->record_length());
  std::vector<std::uint8_t> got(t->record_length());
  std::uint32_t len = 0;
  t->read(2, got.data(), &len);
  EXPECT_EQ(len, t->record_length());
  EXPECT_EQ(std::memcmp(got.data() + fixed, big.data() + fixed, len - fixed), 0);
  t->read(3, got.data(), &len);
  EXPECT_EQ(len, fixed);
}

// Stores one value per field type, reopens the table, and checks both the raw number and the
// printed text. The text also proves the decimals: -12345 with two decimals must come out as
// -123.45.
TEST_F(TableFileTest, EveryFieldTypeRoundTrips) {
  const Structure s = parse_rdf(
      "40 3\n"
      "bits 1 1 300 5 32 2 32\n"   // 5 bits from bit 3
      "text 2 2 0 6 32 6 32\n"
      "per 3 5 0 2 32 6 32\n"
      "num 4 6 200 4 32 9 32\n"
      "unum 5 8 0 2 32 5 32\n"
      "code 9 9 0 8 32 3 32\n1 7 \"abc\"\n"
      "date 10 10 0 4 32 10 32\n"
      "raw 11 12 0 4 32 4 32\n"
      "flt 12 14 300 8 32 12 32\n"
      "big 4 18 100 8 32 20 32\n"
      "stamp 18 22 0 6 32 21 32\n"
      "$\n");
  auto t = TableFile::create(path("types.rda"), s);
  std::vector<std::uint8_t> r(t->record_length(), 0);
  struct Num { int field; std::int64_t value; int decimals; };
  const Num nums[] = {{0, 21, 0}, {2, 2207, 0}, {3, -12345, 2}, {4, 65535, 0}, {5, 7, 0},
                      {6, 72540, 0}, {8, 3141, 3}, {9, -9000000000000LL, 1}};
  for (const Num& n : nums) ASSERT_TRUE(set_number(s.field(n.field), r.data(), t->record_length(), {n.value, n.decimals})) << n.field;
  // The field has two unsigned bytes, so 65535 is the largest value it takes. The refused call
  // must also leave the stored value alone, as 65535 is expected again after reopening.
  EXPECT_FALSE(set_number(s.field(4), r.data(), t->record_length(), {65536, 0}));  // does not fit
  ASSERT_TRUE(set_text(s.field(1), r.data(), t->record_length(), "hello"));
  ASSERT_TRUE(set_text(s.field(7), r.data(), t->record_length(), "wxyz"));
  // Written straight into the record at the field's byte offset instead of through set_text. The
  // last element, 7, is finer than a second and does not appear in the text expected below.
  encode_datetime({2024, 2, 29, 23, 59, 58, 7}, r.data() + s.field(10).byte_offset());
  t->append(r.data());
  t->close();

  auto back = TableFile::open(path("types.rda"));
  std::vector<std::uint8_t> g(back->record_length());
  ASSERT_EQ(back->read(1, g.data()), kRecordLive);
  for (const Num& n : nums) {
    const auto v = get_number(back->structure().field(n.field), g.data(), back->record_length());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value, n.value) << n.field;
  }
  const std::uint32_t L = back->record_length();
  EXPECT_EQ(field_text(back->structure().field(1), g.data(), L), "hello");
  EXPECT_EQ(field_text(back->structure().field(3), g.data(), L), "-123.45");
  EXPECT_EQ(field_text(back->structure().field(6), g.data(), L), "1.1.2025");
  EXPECT_EQ(field_text(back->structure().field(2), g.data(), L), "12/2023");
  EXPECT_EQ(field_text(back->structure().field(10), g.data(), L), "29.2.2024 23:59:58");
}

// Makes several damaged copies of one good file and expects a distinct refusal for each kind of
// damage. The copies are compared or looked at again at the end, so a failed open or read must not
// alter the file.
TEST_F(TableFileTest, DamagedFilesAreRefusedWithoutWriting) {
  const Structure s = parse_rdf(kPlainRdf);
  auto t = TableFile::create(path("good.rda"), s);
  for (std::uint32_t i = 1; i <= 5; ++i) {
    auto r = record_with(*t, i);
    t->append(r.data());
  }
  t->close();
  const std::string good = bytes_of(path("good.rda"));
  const std::uint32_t data_start = u32(good, 4);

  // 60 bytes is less than the 104-byte header, so not even the header can be read whole.
  ASSERT_TRUE(os::write_file(path("short.rda"), good.substr(0, 60)));
  EXPECT_EQ(open_error(path("short.rda")), 58);

  ASSERT_TRUE(os::write_file(path("cut.rda"), good.substr(0, good.size() - 7)));  // records missing
  EXPECT_EQ(open_error(path("cut.rda")), 58);

  const Structure other = parse_rdf("11 2\nname 2 1 0 8 32 8 13\n$\n");
  EXPECT_EQ(open_error(path("good.rda"), &other), 176);
  std::string wrong = good;
  wrong[8] = 22;  // header record length no longer that of the structure
  ASSERT_TRUE(os::write_file(path("len.rda"), wrong));
  EXPECT_EQ(open_error(path("len.rda")), 176);

  std::string flipped = good;
  // Records start at data_start and take 20 bytes each, so 2 * 20 + 5 is byte 5 of record 3.
  // Record 2 must still read well: the checksum guards each record by itself and opening does not
  // reject the table.
  flipped[data_start + 2 * 20 + 5] ^= 0x10;  // inside record 3
  ASSERT_TRUE(os::write_file(path("flip.rda"), flipped));
  auto f = TableFile::open(path("flip.rda"));
  std::vector<std::uint8_t> r(f->record_length());
  EXPECT_EQ(f->read(2, r.data()), kRecordLive);
  EXPECT_EQ(telun::test::error_of([&] { f->read(3, r.data()); }), 339);
  f->close();
  settings().quiet_check = true;  // the quiet mode returns the bad record as zeros
  f = TableFile::open(path("flip.rda"));
  f->read(3, r.data());
  EXPECT_EQ(r, std::vector<std::uint8_t>(r.size(), 0));
  f->close();
  for (const char* name : {"short.rda", "cut.rda", "len.rda"}) EXPECT_NE(bytes_of(path(name)), "");
  EXPECT_EQ(bytes_of(path("flip.rda")), flipped);
  EXPECT_EQ(bytes_of(path("good.rda")), good);
}

// Without a header the record count comes from the file size alone: 30 bytes of 10-byte records
// make 3. After an append the file ends in a 6-byte mark beginning with 0xFFFF, and 46 bytes must
// again count as 4 records. A remainder that is neither, such as 7 out of 27 bytes, is refused
// with 180.
TEST_F(TableFileTest, HeaderlessFiles) {
  const Structure s = parse_rdf("5 2 #\nab 2 1 0 10 32 10 32\n$\n");
  std::string data(30, 'x');
  ASSERT_TRUE(os::write_file(path("f.dat"), data));
  auto t = TableFile::open(path("f.dat"), &s);
  EXPECT_TRUE(t->headerless());
  EXPECT_EQ(t->count(), 3u);
  std::vector<std::uint8_t> r(10, 'y');
  EXPECT_EQ(t->append(r.data()), 4u);
  t->close();
  const std::string b = bytes_of(path("f.dat"));
  ASSERT_EQ(b.size(), 46u);  // four records and the 6-byte end mark
  EXPECT_EQ(u16(b, 40), 0xFFFF);
  t = TableFile::open(path("f.dat"), &s);
  EXPECT_EQ(t->count(), 4u);
  t->close();

  ASSERT_TRUE(os::write_file(path("odd.dat"), std::string(27, 'x')));
  EXPECT_EQ(open_error(path("odd.dat"), &s), 180);
}

// The last three bytes of such a file tell how it is scrambled. The append must place the record
// and its end mark before them and put them back: 10 + 6 + 3 = 19 bytes, with the trailer at 16.
TEST_F(TableFileTest, ScrambledHeaderlessFileKeepsItsTrailer) {
  settings().table_key = 0x1234;
  settings().table_key_set = true;
  const Structure s = parse_rdf("5 2 #\nab 2 1 0 10 32 10 32\n$\n");
  const std::uint8_t trailer[3] = {0x12, 0x00 | 2, 0x34};  // configured key, salt 0x1234
  ASSERT_TRUE(os::write_file(path("s.dat"), std::string(reinterpret_cast<const char*>(trailer), 3)));
  auto t = TableFile::open(path("s.dat"), &s);
  EXPECT_EQ(t->count(), 0u);  // a remainder of 3 is the trailer, not a record
  std::vector<std::uint8_t> r(10, 'q');
  t->append(r.data());
  t->close();
  const std::string b = bytes_of(path("s.dat"));
  ASSERT_EQ(b.size(), 19u);  // the record, its end mark and the trailer as it was
  EXPECT_NE(b.substr(0, 10), std::string(10, 'q'));
  EXPECT_EQ(b.substr(16), std::string(reinterpret_cast<const char*>(trailer), 3));
  t = TableFile::open(path("s.dat"), &s);
  std::vector<std::uint8_t> g(10);
  ASSERT_EQ(t->read(1, g.data()), kRecordLive);
  EXPECT_EQ(g, r);
}

// Covers both key sources. A table under the configured key cannot be opened once the key is no
// longer set, error 197; one under the built-in key opens without it, until that key is
// disallowed, error 127.
TEST_F(TableFileTest, ScramblingModes) {
  const Structure s = parse_rdf(kPlainRdf);
  settings().table_key = 0x4321;
  settings().table_key_set = true;
  auto t = TableFile::create(path("k.rda"), s, CreateOptions{.scramble = ScrambleMode::configured_key});
  auto r = record_with(*t, 5);
  set_text(s.field(0), r.data(), 20, "SECRET!!");
  t->append(r.data());
  t->close();
  const std::string b = bytes_of(path("k.rda"));
  EXPECT_EQ(b.find("SECRET"), std::string::npos);
  // Bits 6 and 7 of the flag word at 0x30 hold the scrambling mode; the configured key is mode 1.
  EXPECT_EQ((u16(b, 0x30) >> 6) & 3, 1);
  t = TableFile::open(path("k.rda"));
  std::vector<std::uint8_t> g(20);
  t->read(1, g.data());
  EXPECT_EQ(field_text(t->structure().field(0), g.data(), 20), "SECRET!!");
  t->close();
  settings().table_key_set = false;
  EXPECT_EQ(open_error(path("k.rda")), 197);

  t = TableFile::create(path("b.rda"), s, CreateOptions{.scramble = ScrambleMode::builtin_key});
  t->append(r.data());
  t->close();
  EXPECT_EQ(open_error(path("b.rda")), 0);
  settings().allow_builtin_key = false;
  EXPECT_EQ(open_error(path("b.rda")), 127);
}

// Builds a container by hand: a 12-byte prefix with the slot count at byte 8, then one 4-byte
// offset per slot, then the member. The digits of the member's extension choose the slot and the
// file on disk ends in x__. Slot 7 is at 12 + 28 = 40 and points to 512, where a standalone table
// is copied in unchanged.
TEST_F(TableFileTest, ContainerMembers) {
  const std::string member = table_with_one_record(path("m.rda"), 3);
  std::string c(12 + 4 * 10, '\0');
  const std::uint8_t prefix[12] = {0xFF, 0xFF, 0x01, 0x00, 0, 0, 0, 0, 10, 0, 0, 0};
  std::memcpy(c.data(), prefix, 12);
  const std::uint32_t base = 512;
  put32(reinterpret_cast<std::uint8_t*>(c.data()) + 12 + 4 * 7, base);
  c.resize(base, '\0');
  c += member;
  ASSERT_TRUE(os::write_file(path("box.x__"), c));

  auto m = TableFile::open(path("box.x07"));
  ASSERT_EQ(m->count(), 1u);
  std::vector<std::uint8_t> g(20);
  EXPECT_EQ(m->read(1, g.data()), kRecordLive);
  auto r = record_with(*m, 3);
  // The member is the last thing in the container, so it has room to grow at the end of the file.
  m->append(r.data());
  m->close();
  EXPECT_EQ(TableFile::open(path("box.x07"))->count(), 2u);
  EXPECT_EQ(u32(bytes_of(path("box.x__")), base + 0x10), 2u);  // offsets are relative to the member

  EXPECT_EQ(open_error(path("box.x03")), 254);  // zero slot
  EXPECT_EQ(open_error(path("box.x12")), 254);  // beyond the slot count
  EXPECT_EQ(open_error(path("none.x01")), 345);
  c[0] = 0;
  ASSERT_TRUE(os::write_file(path("bad.x__"), c));
  EXPECT_EQ(open_error(path("bad.x07")), 253);
}

// Lets create build the container itself: 100 slots, so the slot table ends at 12 + 400 = 412 and
// no member may start before that. Then a second member is added while the first is still open.
TEST_F(TableFileTest, ContainerMembersCreated) {
  const Structure s = parse_rdf(kPlainRdf);
  {
    auto a = TableFile::create(path("set.x03"), s);  // creates set.x__ as well
    for (std::uint32_t i = 1; i <= 3; ++i) {
      auto r = record_with(*a, i);
      a->append(r.data());
    }
    a->close();
  }
  const std::string c = bytes_of(path("set.x__"));
  EXPECT_EQ(u32(c, 0), 0x0001FFFFu);
  EXPECT_EQ(u16(c, 8), 100u);
  const std::uint32_t base = u32(c, 12 + 4 * 3);
  ASSERT_GE(base, 12u + 400u);
  EXPECT_EQ(u32(c, base), 0xFFFFFFFFu);           // the member's own header at its base
  EXPECT_EQ(u16(c, base + 0x30) & (1 << 8), 1u << 8);  // container mode flag
  EXPECT_EQ(open_error(path("set.x04")), 254);

  auto a = TableFile::open(path("set.x03"));
  ASSERT_EQ(a->count(), 3u);
  std::vector<std::uint8_t> g(a->record_length());
  EXPECT_EQ(a->read(2, g.data()), kRecordLive);
  g.resize(g.size() - 2);  // the checksum word aside
  auto expected = record_with(*a, 2);
  expected.resize(g.size());
  EXPECT_EQ(g, expected);

  // A second member goes after the first, which can then no longer grow into it.
  auto b = TableFile::create(path("set.x04"), s);
  auto r = record_with(*b, 9);
  b->append(r.data());
  b->close();
  // Table a was opened before the second member existed, yet it must notice the new limit: 47 is
  // the same error as for a full directory. Its three records stay readable.
  EXPECT_EQ(telun::test::error_of([&] { a->append(r.data()); }), 47);
  a->close();
  auto again = TableFile::open(path("set.x04"));
  ASSERT_EQ(again->count(), 1u);
  g.resize(again->record_length());
  EXPECT_EQ(again->read(1, g.data()), kRecordLive);
  // The whole record is compared, checksum included, which works because append stamps the
  // checksum into the caller's own buffer.
  EXPECT_EQ(g, r);
  EXPECT_EQ(TableFile::open(path("set.x03"))->count(), 3u);
}

// Two table objects on one file in one process share its OS handle and lock.
TEST_F(TableFileTest, TwoObjectsOnOneFileKeepItWhole) {
  // The steps depend on each other: a first holds unwritten records, then b must make it give them
  // up, then each changes what the other has cached or counted. Reordering them would lose the
  // situations being tested.
  const std::string file = path("two.rda");
  CreateOptions filling;
  filling.buffer_size = 64 * 1024;
  auto a = TableFile::create(file, parse_rdf(kPlainRdf), filling);
  for (std::uint32_t i = 1; i <= 5; ++i) {
    auto r = record_with(*a, i);
    a->append(r.data());  // pending in a's buffer, a holds the header lock
  }
  auto b = TableFile::open(file);
  std::vector<std::uint8_t> g(b->record_length());
  ASSERT_EQ(b->read(1, g.data()), kRecordMissing);  // not written yet
  auto r = record_with(*b, 6);
  EXPECT_EQ(b->append(r.data()), 6u);  // a hands its records over first
  r = record_with(*a, 7);
  EXPECT_EQ(a->append(r.data()), 7u);
  a->flush();

  ASSERT_EQ(a->read(1, g.data()), kRecordLive);  // now in a's cache
  auto changed = record_with(*b, 100);
  b->write(1, changed.data());
  ASSERT_EQ(a->read(1, g.data()), kRecordLive);
  EXPECT_EQ(g, changed);  // not the cached copy

  for (std::uint32_t i = 8; i <= 10; ++i) {
    r = record_with(*b, i);
    b->append(r.data());
  }
  changed = record_with(*a, 200);
  // When a last appended, the count was 7, and b has since made it 10. Writing the header from a's
  // older copy would cut off records 8 to 10.
  a->write(2, changed.data());  // must not put back a's older record count
  a->close();
  b->close();

  auto t = TableFile::open(file);
  ASSERT_EQ(t->count(), 10u);
  // The table checksum is the 16-bit sum of the record checksums, and records 1 and 2 were
  // rewritten. It can match only if each rewrite exchanged the old record's share for the new one,
  // across both objects.
  std::uint16_t sum = 0;
  for (std::uint32_t n = 1; n <= 10; ++n) {
    ASSERT_EQ(t->read(n, g.data()), kRecordLive) << n;  // every checksum holds
    sum = std::uint16_t(sum + get16(g.data() + g.size() - 2));
  }
  EXPECT_EQ(t->table_checksum(), sum);
}

// Entries are put in as field 1, then field 0, and must come back in that order and not in field
// order. The trailer holds a count, 8 key bytes per entry, the value, and then 34 bytes per entry:
// a 22-byte descriptor and a 12-byte name padded with spaces. For two entries that is 4 + 42 * 2 =
// 88 bytes.
TEST_F(TableFileTest, ExtensionTableInTheTrailer) {
  Structure s = parse_rdf("10 2\nname 2 1 0 8 32 8 13\nnum 4 5 200 4 32 9 32\n$\n");
  // The flag has to be in the structure before create stores it, since the trailer bytes are
  // passed separately through the options.
  s.set_word(hw::kFlags, s.flags() | sf::kExtensionTable);
  ExtensionTable ext;
  ext.value = 0x1234;
  ext.entries.push_back(extension_entry(s, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
  ext.entries.push_back(extension_entry(s, 0, {9, 9, 9, 9, 9, 9, 9, 9}));
  CreateOptions options;
  options.trailer = encode_extension_table(ext);
  TableFile::create(path("e.rda"), s, options)->close();

  const std::string b = bytes_of(path("e.rda"));
  const std::uint32_t end = u32(b, 0x2A);
  EXPECT_EQ(u16(b, 0x2E), 2u);
  EXPECT_EQ(u16(b, 0x30) & 1, 1u);
  EXPECT_EQ(u32(b, 0x18), end + 4 + 42 * 2);  // past the trailer
  EXPECT_EQ(u16(b, end), 2u);
  // The count takes 2 bytes and the two key parts 16, so the value follows at 18. The first
  // descriptor starts at 20 and its name at 42.
  EXPECT_EQ(u16(b, end + 2 + 16), 0x1234u);
  EXPECT_EQ(b.substr(end + 4 + 16 + 22, 12), "num         ");
  EXPECT_EQ(u16(b, end + 4 + 16) & 0x0700, 0u);  // type word without bits 8..10

  auto t = TableFile::open(path("e.rda"));
  const auto back = t->extension_table();
  ASSERT_TRUE(back);
  ASSERT_EQ(back->entries.size(), 2u);
  EXPECT_EQ(back->value, 0x1234);
  EXPECT_EQ(back->entries[0].name, "num");
  EXPECT_EQ(back->entries[0].key_part, ext.entries[0].key_part);
  EXPECT_EQ(back->entries[1].descriptor, ext.entries[1].descriptor);
  EXPECT_EQ(back->entries[0].descriptor[1], s.field(1).position);
}

// The + in the structure adds system fields after the declared one, and the table fills them
// itself. The same buffer is appended three times, yet record 2 must carry identifier 2, so
// whatever the caller had in those bytes is replaced.
TEST_F(TableFileTest, SystemFieldsAndJournal) {
  const Structure s = parse_rdf("20 3 +\nname 2 1 0 8 32 8 13\n$\n");
  settings().author = [] { return std::string("novakova"); };
  auto t = TableFile::create(path("j.rda"), s);
  auto r = record_with(*t, 1);
  for (int i = 0; i < 3; ++i) t->append(r.data());
  std::vector<std::uint8_t> g(t->record_length());
  t->read(2, g.data());
  const Structure& st = t->structure();
  EXPECT_EQ(get_number(st.field(1), g.data(), 40)->value, 2);  // "#cv"
  EXPECT_EQ(field_text(st.field(4), g.data(), 40), "novako");  // six characters of the author
  EXPECT_EQ(field_text(st.field(3), g.data(), 40), "");        // "#dz" cleared on a new record
  EXPECT_EQ(t->header().last_identifier, 3u);

  // Taken before the text is changed, as it is the state the journal must hold after the first
  // rewrite.
  const auto before = g;
  set_text(st.field(0), g.data(), 40, "changed");
  t->write(2, g.data());
  t->read(2, g.data());
  EXPECT_NE(field_text(st.field(3), g.data(), 40), "");  // "#dz" stamped on rewrite
  t->set_deleted(2, true);
  EXPECT_EQ(t->read(2, g.data()), kRecordDeleted);
  t->set_deleted(2, false);
  EXPECT_EQ(t->read(2, g.data()), kRecordLive);
  t->close();

  auto j = TableFile::open(journal_path(path("j.rda")));
  EXPECT_EQ(journal_path(path("j.rda")), path("j.zur"));
  // The write, the deletion and the undeletion each store the record as it was before. Appends add
  // nothing, or the count would be higher.
  ASSERT_EQ(j->count(), 3u);  // one earlier copy per rewrite
  std::vector<std::uint8_t> first(j->record_length());
  j->read(1, first.data());
  EXPECT_EQ(first, before);   // kept as it was, "#cv" included
}

// This file name stands for a table that is always empty. It opens with a structure although no
// file exists, and neither opening nor closing may create one.
TEST_F(TableFileTest, NullTable) {
  const Structure s = parse_rdf(kPlainRdf);
  auto t = TableFile::open(path("NULL.RDA"), &s);
  EXPECT_TRUE(t->is_null());
  EXPECT_EQ(t->count(), 0u);
  std::vector<std::uint8_t> r(20);
  EXPECT_EQ(t->read(1, r.data()), kRecordMissing);
  t->close();
  EXPECT_FALSE(os::file_exists(path("NULL.RDA")));
}

// Both tables are opened while the file is empty, so the reader knows a count of 0. Asking for
// record 1 is what makes it look at the header again; only then does its own count become 1.
TEST_F(TableFileTest, ReaderSeesAnotherStationsAppend) {
  const Structure s = parse_rdf(kPlainRdf);
  TableFile::create(path("a.rda"), s)->close();
  auto reader = TableFile::open(path("a.rda"), nullptr, OpenOptions{.network = true});
  auto writer = TableFile::open(path("a.rda"), nullptr, OpenOptions{.network = true});
  auto r = record_with(*writer, 4);
  writer->append(r.data());
  std::vector<std::uint8_t> g(20);
  EXPECT_EQ(reader->read(1, g.data()), kRecordLive);  // count + 1: the header is read again
  EXPECT_EQ(reader->count(), 1u);
}

TEST_F(TableFileTest, ChangeMapKeepsSharedCacheRight) {
  // The test does not wait between w's write and a's next read, so a must not rely on its cache
  // for any length of time.
  settings().cache_check_ms = 0;
  const Structure s = parse_rdf(kPlainRdf);
  auto t = TableFile::create(path("c.rda"), s, CreateOptions{.network = true, .change_map = true});
  auto r = record_with(*t, 1);
  t->append(r.data());
  t->close();
  std::string b = bytes_of(path("c.rda"));
  // The map fills 4096 bytes on a 4096-byte border just before the records: 2048 counters of two
  // bytes. They start at 0x0101, so counter 1, still at that value, shows that only the block
  // written to was counted.
  const std::uint32_t map = u32(b, 0x4E);
  EXPECT_EQ(map % 4096, 0u);
  EXPECT_EQ(u16(b, 0x4A), 2048);
  EXPECT_EQ(u16(b, 0x4C), 32);
  EXPECT_EQ(u32(b, 4), map + 4096);
  EXPECT_EQ((u16(b, 0x30) >> 3) & 3, 3);
  EXPECT_GT(u16(b, map), 0x0101);  // block 0 counted the writes
  EXPECT_EQ(u16(b, map + 2), 0x0101);

  auto a = TableFile::open(path("c.rda"), nullptr, OpenOptions{.network = true});
  auto w = TableFile::open(path("c.rda"), nullptr, OpenOptions{.network = true});
  std::vector<std::uint8_t> g(20);
  a->read(1, g.data());  // now cached by a
  auto changed = record_with(*w, 2);
  w->write(1, changed.data());
  a->read(1, g.data());
  EXPECT_EQ(std::memcmp(g.data() + 2, changed.data() + 2, 16), 0);

  // Rewriting from a stale copy is refused with status 42 and hands back the file's record.
  std::vector<std::uint8_t> stale = r;
  stamp_checksum(stale.data(), 9);
  auto mine = record_with(*a, 3);
  EXPECT_EQ(a->write(1, mine.data(), stale.data()), kRecordChangedElsewhere);
  EXPECT_EQ(std::memcmp(stale.data() + 2, changed.data() + 2, 16), 0);
}

// With 40000 records of 1024 bytes, L / 1024 is a little over 40000; adding 511 and dividing by
// 16384 gives 2, and 32 << 2 is 128. The granularity doubles with each such step, so the fixed
// number of counters covers a larger file.
TEST_F(TableFileTest, GranularityGrowsWithTheFile) {
  const Structure s = parse_rdf("512 2\nname 2 1 0 8 32 8 13\n$\n");
  auto t = TableFile::create(path("g.rda"), s, CreateOptions{.buffer_size = 1 << 20, .network = true, .change_map = true});
  auto r = record_with(*t, 1);
  for (int i = 0; i < 40000; ++i) t->append(r.data());  // about 40 MiB
  t->close();
  const std::string b = bytes_of(path("g.rda"));
  const std::int64_t L = std::int64_t(b.size());
  EXPECT_EQ(u16(b, 0x4C), 32 << ((L / 1024 + 511) / 16384));
  EXPECT_EQ(u16(b, 0x4C), 128);
}

// Runs the writer in a child process and ends it between the two writes of its sixth append. The
// header still says 5, so those five must be intact, and the extra record behind them must not
// stop the file from opening.
TEST_F(TableFileTest, CrashBetweenRecordAndHeaderWriteLosesOnlyThatAppend) {
  const Structure s = parse_rdf(kPlainRdf);
  TableFile::create(path("crash.rda"), s)->close();
  const pid_t child = ::fork();
  if (child == 0) {
    int appends = 0;
    // Set after the fork, so the hook exists only in the child and the parent's later append is
    // not cut short. _exit skips destructors and exit handlers, so nothing gets a chance to write
    // the header after all. Exit code 0 means the hook ended the process; reaching the end of the
    // loop gives 1 and fails the test.
    TableFile::after_record_write() = [&] {
      if (++appends == 6) ::_exit(0);  // killed before the sixth header write
    };
    auto t = TableFile::open(path("crash.rda"));
    for (std::uint32_t i = 1; i <= 10; ++i) {
      auto r = record_with(*t, i);
      t->append(r.data());
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto t = TableFile::open(path("crash.rda"));
  ASSERT_EQ(t->count(), 5u);
  std::vector<std::uint8_t> g(20);
  for (std::uint32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(t->read(i, g.data()), kRecordLive);
    auto want = record_with(*t, i);
    EXPECT_EQ(std::memcmp(g.data() + 2, want.data() + 2, 16), 0);
  }
  auto r = record_with(*t, 11);
  EXPECT_EQ(t->append(r.data()), 6u);  // the orphan slot is taken over
  EXPECT_EQ(t->read(6, g.data()), kRecordLive);
}

}  // namespace
}  // namespace telun::data::test
