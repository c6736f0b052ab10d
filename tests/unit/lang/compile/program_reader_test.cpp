// program_reader_test.cpp — conditional sections, includes, library members and the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/compile/program_reader.h"
#include "shell/run_error.h"
#include "test_support.h"

namespace telun::lang {
namespace {

// The tests give program text to a ProgramReader as a memory buffer, a temporary file or a
// terminal hook and compare the lines it hands out with the expected ones. read_all drains a
// reader until next_line returns false, and read_buffer wraps it for cases that need just a name,
// a text and hooks. Where a test uses hooks, it sets them before opening the source; they decide
// conditions, supply typed lines or collect error numbers, so reading can go on after a reported
// error.
std::vector<std::string> read_all(ProgramReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (reader.next_line(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> read_buffer(const std::string& name, const std::string& text, ReaderHooks hooks = {}) {
  ProgramReader reader;
  reader.hooks() = std::move(hooks);
  reader.open_buffer(name, text);
  return read_all(reader);
}

TEST(ProgramReader, ConditionalSections) {
  // The name is given as "WIN" while the sources ask for win, so the cases also need a lookup that
  // ignores case.
  defined_names().replace({"WIN", "demo"});
  ReaderHooks hooks;
  hooks.evaluate_condition = [](std::string_view c) -> std::optional<bool> {
    if (c == "yes") return true;
    if (c == "no") return false;
    return std::nullopt;  // cannot decide
  };
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    const char* text;
    V lines;
  };
  // In the case nested in a false section, the inner #else must not be taken for the outer one, or
  // b would come out; the inner #endif closes the inner level, and the outer #else then starts d.
  // In the last case "maybe" makes both #if( and #ifnot( false, so #ifnot( is not a plain
  // negation: b is kept and c is skipped.
  const Case cases[] = {
      {"ifdef true", "#ifdef win\na\n#else\nb\n#endif\nc\n", {"a", "c"}},
      {"ifndef", "#ifndef win\na\n#else\nb\n#endif\n", {"b"}},
      {"undefined name", "#ifdef linux\na\n#endif\nz\n", {"z"}},
      {"nested in a false section only counts depth",
       "#ifdef none\n#ifdef win\na\n#else\nb\n#endif\nc\n#else\nd\n#endif\n", {"d"}},
      {"nested true", "#ifdef win\n #ifndef demo\na\n #else\nb\n #endif\n#endif\n", {"b"}},
      {"if( evaluated", "#if(yes)\na\n#endif\n#if(no)\nb\n#endif\n", {"a"}},
      {"ifnot(", "#ifnot(no)\na\n#else\nb\n#endif\n", {"a"}},
      {"undecidable is false", "#if(maybe)\na\n#else\nb\n#endif\n#ifnot(maybe)\nc\n#endif\n", {"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_buffer("p.cmd", c.text, hooks), c.lines) << c.name;
  // Without the hook a condition is false; other source kinds keep the lines as they are.
  EXPECT_EQ(read_buffer("p.cmd", "#if(1=1)\na\n#endif\n"), V{});
  // Nothing but the buffer's name tells the reader what kind of source this is.
  EXPECT_EQ(read_buffer("p.prg", "#ifdef none\na\n#endif\n"), (V{"#ifdef none", "a", "#endif"}));
  // The names live outside the reader and would otherwise still be defined in later tests.
  defined_names().replace({});
}

TEST(ProgramReader, LineNumbersCountSkippedLinesAndIncludesAsOne) {
  test::TempDir dir;
  dir.write("inc.cmd", "i1\ni2\n");
  dir.write("main.cmd", "a\n/i," + dir.path("inc.cmd") + "\n#ifdef none\nx\n#endif\nb\n");
  ProgramReader reader;
  ASSERT_TRUE(reader.open_file(dir.path("main.cmd")));
  std::vector<std::pair<std::string, int>> got;
  std::string line;
  while (reader.next_line(line)) got.emplace_back(line, reader.line_number());
  const std::vector<std::pair<std::string, int>> want{{"a", 1}, {"i1", 2}, {"i2", 2}, {"b", 6}};
  EXPECT_EQ(got, want);
}

TEST(ProgramReader, IncludesNestTenDeep) {
  test::TempDir dir;
  // inc0 includes inc1 ... each level adds its own line; level k includes level k + 1.
  for (int k = 0; k <= 11; ++k) {
    // Each file puts its own line before its include, so the lines read show how many levels were
    // opened.
    dir.write("inc" + std::to_string(k) + ".cmd",
              "L" + std::to_string(k) + "\n/i," + dir.path("inc" + std::to_string(k + 1) + ".cmd") + "\n");
  }
  // The chain ends in a real file, so an include in it can be refused only for its depth and not
  // because its target is absent.
  dir.write("inc12.cmd", "deepest\n");
  ProgramReader reader;
  std::vector<int> errors;
  reader.hooks().report_error = [&](int n, const std::string&) { errors.push_back(n); };
  ASSERT_TRUE(reader.open_file(dir.path("inc0.cmd")));
  const auto lines = read_all(reader);
  // The program and ten include levels are read; the eleventh include is refused.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines.back(), "L10");
  // There is just one error: after the refusal the reader returns through the outer files, which
  // have nothing left after their include lines.
  EXPECT_EQ(errors, std::vector<int>{kErrIncludeDepth});
}

TEST(ProgramReader, MissingIncludeIsReportedAndSkipped) {
  std::vector<int> errors;
  ReaderHooks hooks;
  hooks.report_error = [&](int n, const std::string&) { errors.push_back(n); };
  EXPECT_EQ(read_buffer("p.cmd", "a\n/i,/no/such/file.cmd\nb\n", hooks), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(errors, std::vector<int>{kErrFileNotFound});
  // Unset hook: the error is raised.
  EXPECT_THROW(read_buffer("p.cmd", "/i,/no/such/file.cmd\n"), RunError);
}

TEST(ProgramReader, LibraryMembers) {
  test::TempDir dir;
  dir.write("lib.prg", "##first\nf1\nf2\n##Second\ns1\n");
  ProgramReader reader;
  std::vector<int> errors;
  reader.hooks().report_error = [&](int n, const std::string&) { errors.push_back(n); };
  reader.open_buffer("p.cmd", "##second\na\n##FIRST\n##third\nb\n");
  std::string line;
  // Before a library is open, "##" lines are ordinary lines.
  ASSERT_TRUE(reader.next_line(line));
  EXPECT_EQ(line, "##second");
  // The library is opened when the buffer is partly read. It changes how later "##" lines are
  // treated but does not replace the source being read.
  ASSERT_TRUE(reader.open_library(dir.path("lib.prg")));
  // a comes from the buffer, ##FIRST is replaced by f1 and f2 up to the next header in the
  // library, ##third is reported and gives no line, and reading goes on with b. Member names match
  // whatever their case.
  EXPECT_EQ(read_all(reader), (std::vector<std::string>{"a", "f1", "f2", "b"}));
  EXPECT_EQ(errors, std::vector<int>{kErrUnknownMember});
}

TEST(ProgramReader, TerminalLines) {
  std::vector<std::string> typed{".beep", "bye"};
  ProgramReader reader;
  // Returning false means the end of input; next_line then returns false as well, which ends the
  // loop in read_all.
  reader.hooks().read_terminal_line = [&](std::string& line) {
    if (typed.empty()) return false;
    line = typed.front();
    typed.erase(typed.begin());
    return true;
  };
  reader.open_terminal();
  EXPECT_EQ(read_all(reader), (std::vector<std::string>{".beep", "bye"}));
}

}  // namespace
}  // namespace telun::lang
