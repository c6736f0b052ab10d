// headerless_test.cpp — headerless files: the count ends at the first end mark, records of
// odd and 1-byte lengths, reads and closes leave the file as it was, and tables appending to
// one file keep each other's records, the end mark and the trailer.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "data/rdf_parser.h"
#include "data/scramble.h"
#include "data/table_file.h"
#include "data/table_info.h"
#include "platform/os/files.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

// The leading 5 is the record length in pairs of bytes, for the one field of 10 bytes.
const char* kTenByteRdf = "5 2 #\nab 2 1 0 10 32 10 32\n$\n";
// The length is given because the zero bytes would end the literal after two. Six bytes are less
// than a ten-byte record, so a mark at the end of the file never makes a full slot by itself.
const std::string kMark("\xFF\xFF\x00\x00\xFF\xFF", 6);

using Headerless = TableTest;

std::string bytes_of(const std::string& path) {
  std::string data;
  os::read_file(path, data);
  return data;
}

// Ten bytes, to fit kTenByteRdf; the repeated letter tells which record was read.
std::string record(char c) { return std::string(10, c); }

// Scrambled with the built-in key as a file whose trailer is `trailer`.
std::string scrambled(std::string plain, const std::string& trailer) {
  // The salt comes from the first and third byte of the trailer, high byte first: 12 01 34 gives
  // 0x1234. The middle byte takes no part in it.
  const std::uint16_t salt = std::uint16_t(std::uint8_t(trailer[0]) << 8 | std::uint8_t(trailer[2]));
  // The last argument is the position in the file, 0 as the data starts there. The trailer is
  // added afterwards and stays readable, since the salt must be known before anything can be
  // unscrambled.
  Scrambler(settings().builtin_key, salt).scramble(reinterpret_cast<std::uint8_t*>(plain.data()), plain.size(), 0);
  return plain + trailer;
}

TEST_F(Headerless, TheFirstEndMarkEndsTheCount) {
  const Structure s = parse_rdf(kTenByteRdf);
  const std::string three = record('a') + record('b') + record('c');
  // Four zeros fill the 6-byte mark up to a slot of 10, so the records behind it stay aligned.
  // They could be read as `d` and `e`, yet the count must stop before them.
  const struct {
    const char* name;
    std::string file;
    std::uint32_t count;
  } cases[] = {
      {"no mark", three, 3},
      {"mark after the records", three + kMark, 3},
      {"mark filling the last slot", three + kMark + "0000", 3},
      {"mark in the middle", three + kMark + "0000" + record('d') + record('e'), 3},
      {"mark first", kMark + "0000" + three, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(os::write_file(path("f.dat"), c.file));
    auto t = TableFile::open(path("f.dat"), &s);
    EXPECT_EQ(t->count(), c.count) << c.name;
    std::vector<std::uint8_t> r(10);
    // The number after the last record is missing even where bytes follow, as in the case with the
    // mark in the middle.
    EXPECT_EQ(t->read(c.count + 1, r.data()), kRecordMissing) << c.name;
    // With a count of 0 there is no last record to look at.
    if (c.count) {
      EXPECT_EQ(t->read(c.count, r.data()), kRecordLive) << c.name;
      // The letters follow the record numbers: a count of 3 expects 'a' + 3 - 1, which is 'c'.
      EXPECT_EQ(r[0], 'a' + c.count - 1) << c.name;
    }
    t->close();
    EXPECT_EQ(bytes_of(path("f.dat")), c.file) << c.name;
  }
}

TEST_F(Headerless, OddAndOneByteRecords) {
  for (const int length : {1, 3, 5}) {
    // The RDF counts in pairs of bytes, so odd lengths are rounded up: 1, 3 and 5 give 1, 2 and 3.
    const std::string rdf = std::to_string((length + 1) / 2) + " # .\nb 2 1 0 " + std::to_string(length) + " 32 " +
                            std::to_string(length) + " 32\n$\n";
    const Structure s = parse_rdf(rdf);
    // The true length must survive that rounding. A record of 3 taken as 4 would put record 2 one
    // byte too far.
    ASSERT_EQ(s.record_bytes(), std::uint32_t(length));
    std::string file;
    for (char c : {'a', 'b', 'c'}) file += std::string(std::size_t(length), c);
    ASSERT_TRUE(os::write_file(path("o.dat"), file));
    auto t = TableFile::open(path("o.dat"), &s);
    ASSERT_EQ(t->count(), 3u) << length;
    std::vector<std::uint8_t> r(static_cast<std::size_t>(length));  // exactly one record: reads stay inside it
    for (std::uint32_t n = 1; n <= 3; ++n) {
      ASSERT_EQ(t->read(n, r.data()), kRecordLive) << length;
      EXPECT_EQ(r, std::vector<std::uint8_t>(std::size_t(length), std::uint8_t('a' + n - 1))) << length;
    }
    std::vector<std::uint8_t> d(std::size_t(length), 'd');
    EXPECT_EQ(t->append(d.data()), 4u);
    t->close();
    // Opened again so that the count and record 4 come from the file and not from the table that
    // appended.
    t = TableFile::open(path("o.dat"), &s);
    EXPECT_EQ(t->count(), 4u) << length;
    ASSERT_EQ(t->read(4, r.data()), kRecordLive);
    EXPECT_EQ(r, d);
  }
}

// The printed text goes to temporary files and is dropped; the tests need only the exit code and
// the state of the file afterwards.
int table_info(const std::string& file) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = print_table_info(file, out, err);
  std::fclose(out);
  std::fclose(err);
  return code;
}

TEST_F(Headerless, ReadingLeavesTheFileAsItWas) {
  const Structure s = parse_rdf(kTenByteRdf);
  // print_table_info receives just the name of the table, so the structure must lie beside it
  // under the same base name.
  ASSERT_TRUE(os::write_file(path("f.rdf"), kTenByteRdf));
  const std::string two = record('a') + record('b');
  const std::string trailer("\x12\x01\x34", 3);  // built-in key, salt 0x1234, random bits 0
  // The count must be 2 in each case, so neither the 6 bytes of the mark nor the 3 of the trailer
  // may pass for a record.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"records", two},
      {"records and end mark", two + kMark},
      {"scrambled records and trailer", scrambled(two, trailer)},
      {"scrambled records, end mark and trailer", scrambled(two + kMark, trailer)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(os::write_file(path("f.dat"), c.file));
    auto t = TableFile::open(path("f.dat"), &s);
    ASSERT_EQ(t->count(), 2u) << c.name;
    std::vector<std::uint8_t> r(10);
    ASSERT_EQ(t->read(2, r.data()), kRecordLive) << c.name;
    // The plain letter shows that the scrambled cases were really unscrambled on reading.
    EXPECT_EQ(r, std::vector<std::uint8_t>(10, 'b')) << c.name;
    t->close();
    EXPECT_EQ(bytes_of(path("f.dat")), c.file) << c.name;
    EXPECT_EQ(table_info(path("f.dat")), 0) << c.name;
    // Compared a second time because the report opens the file on its own, after the first
    // comparison.
    EXPECT_EQ(bytes_of(path("f.dat")), c.file) << c.name;
  }
}

TEST_F(Headerless, AppendingTablesKeepEachOthersRecordsAndTheEndMark) {
  const Structure s = parse_rdf(kTenByteRdf);
  const std::string trailer("\x12\x01\x34", 3);
  // The file starts with two records and a trailer but no end mark; the mark expected below is
  // written by the appends or the close.
  ASSERT_TRUE(os::write_file(path("w.dat"), scrambled(record('a') + record('b'), trailer)));
  auto a = TableFile::open(path("w.dat"), &s);
  // Both tables are open before the first append, so each has seen two records. The numbers 3, 4
  // and 5 below come out only if an append looks at the present end of the file.
  auto b = TableFile::open(path("w.dat"), &s);
  std::vector<std::uint8_t> x(10, 'x'), y(10, 'y'), z(10, 'z');
  EXPECT_EQ(a->append(x.data()), 3u);
  EXPECT_EQ(b->append(y.data()), 4u);  // after a's record
  EXPECT_EQ(a->append(z.data()), 5u);  // after b's
  a->close();
  // Read while `b` is still open, to have the state that its close must not change.
  const std::string after = bytes_of(path("w.dat"));
  // Five records, one mark and one trailer: 50 + 6 + 3 = 59 bytes. A mark or trailer left behind
  // by an earlier append would make the file longer.
  ASSERT_EQ(after.size(), 5 * 10 + 6 + 3u);
  EXPECT_EQ(after.substr(after.size() - 3), trailer);  // kept as it was read
  std::string mark = after.substr(50, 6);
  // The position 50 must match the place of the mark in the file, and the salt must match the
  // trailer; with other values the bytes would not come back.
  Scrambler(settings().builtin_key, 0x1234).unscramble(reinterpret_cast<std::uint8_t*>(mark.data()), 6, 50);
  EXPECT_EQ(mark.substr(0, 2), "\xFF\xFF");
  // `b` last wrote record 4 and must not put the end of the file back to there, which would lose
  // record 5.
  b->close();
  EXPECT_EQ(bytes_of(path("w.dat")), after);

  auto t = TableFile::open(path("w.dat"), &s);
  ASSERT_EQ(t->count(), 5u);
  std::vector<std::uint8_t> r(10);
  for (const auto& [n, want] : {std::pair{3u, x}, std::pair{4u, y}, std::pair{5u, z}}) {
    ASSERT_EQ(t->read(n, r.data()), kRecordLive) << n;
    EXPECT_EQ(r, want) << n;
  }
}

TEST_F(Headerless, TwoStationsAppendingLoseNothing) {
  const Structure s = parse_rdf(kTenByteRdf);
  ASSERT_TRUE(os::write_file(path("two.dat"), ""));
  // Both stations open in network mode, where they have to take turns at the end of the file.
  const OpenOptions shared{.network = true};
  // Each call opens its own table. It runs after the fork, so the two processes do not share an
  // open file.
  const auto append_many = [&](char c) {
    auto t = TableFile::open(path("two.dat"), &s, shared);
    for (int i = 0; i < 200; ++i) {
      std::vector<std::uint8_t> r(10, std::uint8_t(c));
      // The running number 0 to 199 fits into one byte and lets the check below find lost,
      // repeated or exchanged records.
      r[2] = std::uint8_t(i);
      t->append(r.data());
    }
    t->close();
  };
  const pid_t child = ::fork();
  // The child leaves through _exit on both paths, so it does not go on with the test runner or run
  // the fixture's clean-up while the parent still uses the directory.
  if (child == 0) {
    try {
      append_many('b');
    } catch (const RunError& e) {
      std::fprintf(stderr, "child: error %d %s\n", e.number, e.detail.c_str());
      ::_exit(1);
    }
    ::_exit(0);
  }
  // The parent appends before it waits for the child; waiting first would run the stations one
  // after the other and test no contention.
  append_many('a');
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code is how the child reports an error to the parent.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto t = TableFile::open(path("two.dat"), &s);
  ASSERT_EQ(t->count(), 400u);
  // The two sequences may mix in any way, for example a0, b0, b1, a1, but each must rise without a
  // gap.
  int next[2] = {0, 0};  // each station's records in its own order
  std::vector<std::uint8_t> r(10);
  for (std::uint32_t n = 1; n <= 400; ++n) {
    ASSERT_EQ(t->read(n, r.data()), kRecordLive) << n;
    // Must hold before the next line, where the letter becomes the index 0 or 1 into `next`.
    ASSERT_TRUE(r[0] == 'a' || r[0] == 'b') << n;
    EXPECT_EQ(r[2], next[r[0] - 'a']++) << n;
  }
}

}  // namespace
}  // namespace telun::data::test
