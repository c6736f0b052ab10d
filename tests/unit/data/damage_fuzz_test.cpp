// damage_fuzz_test.cpp — mutated table files open and read without a crash or a write,
// and the table-info command reports them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <random>

#include "data/rdf_parser.h"
#include "data/table_file.h"
#include "data/table_info.h"
#include "platform/os/files.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

using DamageFuzz = TableTest;

std::string make_table(const std::string& path, const char* rdf, int records) {
  auto t = TableFile::create(path, parse_rdf(rdf));
  std::vector<std::uint8_t> r(t->record_length());
  for (int i = 1; i <= records; ++i) {
    for (std::size_t k = 2; k < r.size(); ++k) r[k] = std::uint8_t(i + k);
    t->append(r.data());
  }
  t->close();
  std::string bytes;
  os::read_file(path, bytes);
  return bytes;
}

TEST_F(DamageFuzz, MutatedTablesNeverCrashOrChange) {
  const char* structures[] = {
      "10 3 ~\nname 2 1 0 8 32 8 13\nkind 9 5 0 2 32 3 32\n2 1 \"a\" 2 \"b\"\n$\n",
      "60 2 ! /2\nhead 2 1 0 20 32 20 32\nitem[4] 21 11 0 10 32 10 32\n$\n",
  };
  std::mt19937 rng(12345);
  for (const char* rdf : structures) {
    const std::string good = make_table(path("base.rda"), rdf, 40);
    for (int round = 0; round < 300; ++round) {
      std::string bad = good;
      const int edits = 1 + int(rng() % 8);
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = rng() % bad.size();
        switch (rng() % 4) {
          case 0: bad[at] = char(rng()); break;
          case 1: bad[at] ^= char(1 << (rng() % 8)); break;
          case 2: bad.resize(at); break;
          default: bad[at % 120] = char(rng()); break;  // mostly the header
        }
        if (bad.empty()) bad.assign(1, 'x');
      }
      ASSERT_TRUE(os::write_file(path("m.rda"), bad));
      try {
        auto t = TableFile::open(path("m.rda"));
        std::vector<std::uint8_t> r(t->record_length());
        const std::uint32_t n = std::min<std::uint32_t>(t->count(), 100);
        for (std::uint32_t i = 1; i <= n + 1; ++i) {
          try {
            t->read(i, r.data());
          } catch (const RunError&) {
          }
        }
        t->close();
      } catch (const RunError& e) {
        EXPECT_GT(e.number, 0);
      }
      std::string after;
      os::read_file(path("m.rda"), after);
      ASSERT_EQ(after, bad) << "round " << round;
    }
  }
}

TEST_F(DamageFuzz, TableInfoNamesTheBadRecord) {
  const std::string good = make_table(path("i.rda"), "10 2\nname 2 1 0 8 32 8 13\n$\n", 3);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(print_table_info(path("i.rda"), out, err), 0);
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
  std::fflush(err);
  std::rewind(err);
  char line[256] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, err));
  EXPECT_NE(std::string(line).find("339"), std::string::npos);
  EXPECT_NE(std::string(line).find("record 2"), std::string::npos);
  EXPECT_EQ(print_table_info(path("missing.rda"), out, err), 1);
  std::fclose(out);
  std::fclose(err);
  std::free(text);
}

}  // namespace
}  // namespace telun::data::test

namespace telun::data::test {
namespace {

struct CommandOutput {
  int exit_code = -1;
  std::string text;
};

CommandOutput run_table_info(const std::string& table) {
  const std::string command = std::string(TELUN_BINARY_DIR) + "/src/app/wintelun --table-info '" + table + "' 2>&1";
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

}  // namespace telun::data::test
