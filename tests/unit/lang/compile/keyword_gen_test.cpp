// keyword_gen_test.cpp — a keyword table with a bad line stops the build's generator with
// the line and what is wrong with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace telun::lang {
namespace {

namespace fs = std::filesystem;

// exit_code holds the status from pclose as it is, which is not the plain exit number, or -1 if
// the command could not be started. Compare it with 0 only.
struct GenRun {
  int exit_code;
  std::string output;
};

GenRun generate(const std::string& table) {
  // The process id in the name keeps test processes running side by side out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("keyword_gen_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary that closes at the end of this statement, so the table is completely
  // written before the generator reads it.
  std::ofstream(dir / "keywords.tbl") << table;
  const std::string command = std::string(TELUN_BINARY_DIR) + "/src/lang/compile/telun_keyword_gen " +
                              (dir / "keywords.tbl").string() + " " + dir.string() + " 2>&1";
  GenRun run{0, {}};
  FILE* p = popen(command.c_str(), "r");
  // A line longer than the buffer arrives in pieces, which the appending joins again.
  char buffer[256];
  while (p && fgets(buffer, sizeof buffer, p)) run.output += buffer;
  // pclose waits for the generator to finish, so the directory it works in must not be removed
  // before this.
  run.exit_code = p ? pclose(p) : -1;
  fs::remove_all(dir);
  return run;
}

constexpr const char* kHead = "class 1 settings\nclass 10 shell prefix=shell_\n";

TEST(KeywordGenerator, AGoodTableMakesItsFiles) {
  // Two spellings may share code 29 because their flags agree; the case below that drops blanks
  // from one of them is refused.
  const GenRun run = generate(std::string(kHead) + "1 1 .beep\n1 29 .setlpt blanks\n1 29 .setprn blanks\n10 1 bye^\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

TEST(KeywordGenerator, ABadLineFailsWithItsNumber) {
  struct Case {
    const char* lines;
    const char* message;
  };
  // The overlong keyword has 34 characters with its dot. Names clash after conversion, so .a+ and
  // .a_plus both become a_plus although their texts differ.
  const Case cases[] = {
      {"1 x .beep\n", ":3: expected: CLASS CODE KEYWORD"},
      {"2 1 .first\n", ":3: class 2 has no class line above it"},
      {"1 1 .beep loud\n", ":3: unknown flag: loud"},
      {"1 1 .beep opens=box\n", ":3: unknown flag: opens=box"},
      {"1 1 .beep\n1 2 .beep\n", ":4: keyword .beep twice in its class"},
      {"1 1 .cd\n1 2 cd\n", ":4: name cd already stands for line 3"},
      {"1 1 .a+\n1 2 .a_plus\n", ":4: name a_plus already stands for line 3"},
      {"1 29 .setlpt blanks\n1 29 .setprn\n", ":4: the spellings of one command must give the same flags"},
      {"1 1 .break bang=nothing\n", ":3: bang= names no command: nothing"},
      {"1 1 .Beep\n", ":3: keywords are written in lower case"},
      {"1 1 .abcdefghijklmnopqrstuvwxyzabcdefg\n", ":3: keyword must hold 1 to 32 characters"},
      {"1 1 \".ask\n", ":3: unclosed or empty quoted keyword"},
      {"1 1 .x,y\n", ":3: no name can be made of this keyword"},
      {"class 1 other\n", ":3: class 1 described twice"},
      {"class 3 settings\n", ":3: class name used twice: settings"},
      {"class 3 windows loud\n", ":3: unknown class flag: loud"},
  };
  for (const Case& c : cases) {
    const GenRun run = generate(std::string(kHead) + c.lines);
    EXPECT_NE(run.exit_code, 0) << c.lines;
    // The message is searched for within the output, since the text before the line number varies
    // with the directory.
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.lines << " gave: " << run.output;
  }
}

}  // namespace
}  // namespace telun::lang
