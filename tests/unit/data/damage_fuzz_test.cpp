// damage_fuzz_test.cpp — mutated table files open and read without a crash or a write,
// and the table-info command reports them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "data/dbase_table.h"
#include "data/rdf_parser.h"
#include "data/scramble.h"
#include "data/structure_loader.h"
#include "data/table_file.h"
#include "data/table_info.h"
#include "platform/os/files.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

using DamageFuzz = TableTest;

// Makes valid table files of several formats, damages copies of their bytes and checks that
// opening and reading either works or ends in a run-time error, with the file left as it was. The
// helpers write a file and hand back its full contents; the fuzz test mutates that good image,
// writes it over the file, opens the table and compares the bytes afterwards. The remaining tests
// check the table report, first by direct call and then by running the built program and reading
// its output and exit code.
std::string make_table(const std::string& path, const char* rdf, int records) {
  auto t = TableFile::create(path, parse_rdf(rdf));
  std::vector<std::uint8_t> r(t->record_length());
  for (int i = 1; i <= records; ++i) {
    for (std::size_t k = 2; k < r.size(); ++k) r[k] = std::uint8_t(i + k);
    t->append(r.data());
  }
  // The table must be closed before its file is read back, so that the returned image is complete.
  t->close();
  std::string bytes;
  os::read_file(path, bytes);
  return bytes;
}

std::string file_bytes(const std::string& path) {
  std::string bytes;
  os::read_file(path, bytes);
  return bytes;
}

// A headerless file of `records` records and its end mark; scrambled with the built-in key
// and followed by its trailer when `scramble`.
std::string make_headerless(const std::string& path, const Structure& s, int records, bool scramble) {
  std::string plain;
  for (int i = 1; i <= records; ++i) plain += std::string(s.record_bytes(), char('a' + i % 26));
  // The length is given because the mark contains zero bytes, at the first of which a plain
  // literal would end.
  plain += std::string("\xFF\xFF\0\0\xFF\xFF", 6);
  if (scramble) {
    // Records and end mark are scrambled as one run from position 0. The trailer is added
    // afterwards and stays readable; its first and last bytes, 0x12 and 0x34, are the two halves
    // of the 0x1234 given to the scrambler.
    Scrambler(settings().builtin_key, 0x1234).scramble(reinterpret_cast<std::uint8_t*>(plain.data()), plain.size(), 0);
    plain += std::string("\x12\x41\x34", 3);
  }
  os::write_file(path, plain);
  return plain;
}

// A ".dbf" of FoxPro with memos (memo kind 4) or dBase IV (2); returns the bytes of `which`.
std::string make_dbase(const std::string& table, int kind, const std::string& which) {
  Structure s = parse_rdf("20 6\njmeno 2 1 0 20 58 20 32\npozn 25 11 0 10 32 10 32\n$\n");
  // Has to be set before the table is created, because it selects the kind of memo file written
  // beside it.
  s.set_word(hw::kMemoKind, std::uint16_t(kind));
  auto t = TableFile::create(table, s);
  auto& d = static_cast<DbfTable&>(*t);
  for (int i = 1; i <= 30; ++i) {
    std::vector<std::uint8_t> r(t->record_length(), ' ');
    d.set_text(r.data(), 0, "name " + std::to_string(i));
    // Memo lengths grow from 7 to 210 bytes, so the memo file holds entries of many sizes.
    d.set_text(r.data(), 1, std::string(std::size_t(i * 7), char('a' + i % 26)));
    t->append(r.data());
  }
  t->close();
  return file_bytes(which);
}

// Reads every record of a table, and every field's text of a dBase table's.
void read_everything(TableFile& t) {
  std::vector<std::uint8_t> r(t.record_length());
  // A damaged header can claim billions of records; the cap keeps each round short.
  const std::uint32_t n = std::min<std::uint32_t>(t.count(), 100);
  // Goes one past the last record on purpose, to try the read beyond the end as well.
  for (std::uint32_t i = 1; i <= n + 1; ++i) {
    // Errors are caught for each record, so one bad record does not keep the later ones from being
    // tried.
    try {
      if (t.read(i, r.data()) == kRecordMissing || t.kind() != TableKind::dbase) continue;
      for (int f = 0; f < t.structure().field_count(); ++f) static_cast<DbfTable&>(t).text(r.data(), f);
    } catch (const RunError&) {
    }
  }
}

// Each case names the file that is damaged and the table that is opened, which differ for a
// container member and for memo files: there the table's own ".dbf" stays good and only the memo
// file changes.
TEST_F(DamageFuzz, MutatedTablesNeverCrashOrChange) {
  // Both structures must outlive the cases, which keep pointers to them.
  const Structure headerless = parse_rdf("5 2 #\nab 2 1 0 10 32 10 32\n$\n");
  const Structure plain = parse_rdf("10 2\nname 2 1 0 8 32 8 13\n$\n");
  struct Case {
    const char* name;
    std::string file;               // the file mutated
    std::string table;              // the name opened
    const Structure* structure;     // given to the open (for a file without header)
    std::string good;
  };
  const Case cases[] = {
      {"system fields", path("a.rda"), path("a.rda"), nullptr,
       make_table(path("a.rda"), "10 3 ~\nname 2 1 0 8 32 8 13\nkind 9 5 0 2 32 3 32\n2 1 \"a\" 2 \"b\"\n$\n", 40)},
      {"variable length", path("v.rda"), path("v.rda"), nullptr,
       make_table(path("v.rda"), "60 2 ! /2\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 10 32 10 32\n$\n", 40)},
      {"headerless", path("h.dat"), path("h.dat"), &headerless, make_headerless(path("h.dat"), headerless, 40, false)},
      {"scrambled headerless", path("s.dat"), path("s.dat"), &headerless,
       make_headerless(path("s.dat"), headerless, 40, true)},
      {"container member", path("box.x__"), path("box.x03"), &plain,
       (make_table(path("box.x03"), "10 2\nname 2 1 0 8 32 8 13\n$\n", 40), file_bytes(path("box.x__")))},
      {"dbase", path("f.dbf"), path("f.dbf"), nullptr, make_dbase(path("f.dbf"), 4, path("f.dbf"))},
      {"foxpro memo", path("g.fpt"), path("g.dbf"), nullptr, make_dbase(path("g.dbf"), 4, path("g.fpt"))},
      {"dbase iv memo", path("h.dbt"), path("h.dbf"), nullptr, make_dbase(path("h.dbf"), 2, path("h.dbt"))},
  };
  // The fixed seed gives the same mutations in each run, so a failure named by case and round can
  // be repeated.
  std::mt19937 rng(12345);
  for (const Case& c : cases) {
    for (int round = 0; round < 300; ++round) {
      // Starts from the good image again, so damage does not pile up over the rounds.
      std::string bad = c.good;
      const int edits = 1 + int(rng() % 8);
      for (int e = 0; e < edits; ++e) {
        // Below the current size, so the edits stay in bounds and the resize can only shorten. The
        // header edit is in bounds too, as `at % 120` is never above `at`.
        const std::size_t at = rng() % bad.size();
        switch (rng() % 4) {
          case 0: bad[at] = char(rng()); break;
          case 1: bad[at] ^= char(1 << (rng() % 8)); break;
          case 2: bad.resize(at); break;
          default: bad[at % 120] = char(rng()); break;  // mostly the header
        }
        // A cut at position 0 leaves nothing, and the next edit would then divide by a size of
        // zero.
        if (bad.empty()) bad.assign(1, 'x');
      }
      ASSERT_TRUE(os::write_file(c.file, bad));
      try {
        auto t = TableFile::open(c.table, c.structure);
        read_everything(*t);
        t->close();
      } catch (const RunError& e) {
        // A run-time error is an accepted outcome; any other exception escapes and fails the test.
        EXPECT_GT(e.number, 0);
      }
      // Opening, reading and closing must not repair or rewrite the damaged file.
      ASSERT_EQ(file_bytes(c.file), bad) << c.name << ", round " << round;
    }
  }
}

// The report returns 0 for a whole table and 1 for a damaged or missing one. Records are 20 bytes
// long, so the byte 30 before the end lies in the middle of the second-last record; one flipped
// bit there must give error 339 with the record's number.
TEST_F(DamageFuzz, TableInfoNamesTheBadRecord) {
  const std::string good = make_table(path("i.rda"), "10 2\nname 2 1 0 8 32 8 13\n$\n", 3);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(print_table_info(path("i.rda"), out, err), 0);
  // The memory stream updates `text` and `size` only on a flush or close. The contents are then
  // copied, since later output may move the buffer.
  std::fflush(out);
  const std::string printed(text, size);
  EXPECT_NE(printed.find("records: 3"), std::string::npos);
  EXPECT_NE(printed.find("name"), std::string::npos);
  EXPECT_NE(printed.find("record length: 20"), std::string::npos);

  std::string bad = good;
  bad[bad.size() - 30] ^= 1;  // inside record 2
  ASSERT_TRUE(os::write_file(path("i.rda"), bad));
  std::rewind(err);
  EXPECT_EQ(print_table_info(path("i.rda"), out, err), 1);
  // Switching the same stream from writing to reading needs a flush or a reposition in between.
  std::fflush(err);
  std::rewind(err);
  char line[256] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, err));
  EXPECT_NE(std::string(line).find("339"), std::string::npos);
  EXPECT_NE(std::string(line).find("record 2"), std::string::npos);
  EXPECT_EQ(print_table_info(path("missing.rda"), out, err), 1);
  // The stream must be closed before its buffer is freed; the buffer belongs to the caller.
  std::fclose(out);
  std::fclose(err);
  std::free(text);
}

}  // namespace
}  // namespace telun::data::test

namespace telun::data::test {
namespace {

// An exit code of -1 means that the command could not be started or did not end by a normal exit.
struct CommandOutput {
  int exit_code = -1;
  std::string text;
};

// Runs in `dir` when given.
CommandOutput run_table_info(const std::string& table, const std::string& dir = {}) {
  // Standard error is joined to the pipe, so callers find run-time error messages in `text`. With
  // `dir`, a failed change of directory keeps the program from starting.
  const std::string command = (dir.empty() ? "" : "cd '" + dir + "' && ") + std::string(TELUN_BINARY_DIR) +
                              "/src/app/wintelun --table-info '" + table + "' 2>&1";
  CommandOutput out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.text.append(buf, n);
  const int status = ::pclose(pipe);
  out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

}  // namespace

// With four records of 20 bytes, the flipped bit falls in record 3, so the check has to go past
// the first records to find it.
TEST_F(DamageFuzz, TableInfoCommandChecksEveryRecord) {
  const std::string good = make_table(path("c.rda"), "10 2\nname 2 1 0 8 32 8 13\n$\n", 4);
  const CommandOutput ok = run_table_info(path("c.rda"));
  EXPECT_EQ(ok.exit_code, 0) << ok.text;
  EXPECT_NE(ok.text.find("records: 4"), std::string::npos) << ok.text;

  std::string bad = good;
  bad[bad.size() - 30] ^= 1;
  ASSERT_TRUE(os::write_file(path("c.rda"), bad));
  const CommandOutput damaged = run_table_info(path("c.rda"));
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_NE(damaged.text.find("run-time error 339"), std::string::npos) << damaged.text;
  EXPECT_EQ(run_table_info(path("none.rda")).exit_code, 1);
}

// The record length 31 is the deletion mark's byte plus 20 and 10 for the two fields, which puts
// them at offsets 1 and 21.
TEST_F(DamageFuzz, TableInfoShowsADbaseFile) {
  make_dbase(path("t.dbf"), 4, path("t.dbf"));
  const CommandOutput out = run_table_info(path("t.dbf"));
  EXPECT_EQ(out.exit_code, 0) << out.text;
  for (const char* line : {"dBase file: FOX BASE 2.5 (version byte 0xF5)", "record count: 30", "record length: 31",
                           "language driver: 0x64 (code page 2)", "  jmeno       C  offset     1  length  20",
                           "  pozn        M  offset    21  length  10", "records: 30"})
    EXPECT_NE(out.text.find(line), std::string::npos) << line << "\n" << out.text;
}

// The data file has no header and no end mark, so its layout must come from the stored structure:
// 30 bytes in records of 5 words, 10 bytes each, make 3 records.
TEST_F(DamageFuzz, TableInfoFindsAStoredStructureOnTheSearchPath) {
  const Structure s = parse_rdf("5 2 #\nab 2 1 0 10 32 10 32\n$\n");
  std::filesystem::create_directory(path("structures"));
  ASSERT_TRUE(save_xdf(path("structures/any.xdf"), s, "f"));
  ASSERT_TRUE(os::write_file(path("f.dat"), std::string(30, 'x')));
  // The init file: no colours, options or keys, the current home, then the search path.
  ASSERT_TRUE(os::write_file(path("init5w"), "/\n\n/\n/\n/\n\n" + path("structures") + ";\n"));
  // Runs inside the test's directory, where the init file lies and where the bare name "f.dat"
  // resolves.
  const CommandOutput out = run_table_info("f.dat", dir_);
  EXPECT_EQ(out.exit_code, 0) << out.text;
  EXPECT_NE(out.text.find("headerless file, record length 10"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("records: 3"), std::string::npos) << out.text;
}

}  // namespace telun::data::test
