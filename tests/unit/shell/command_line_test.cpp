// Splitting the command line and taking its trailing groups.
#include <gtest/gtest.h>

#include "shell/command_line.h"

using namespace telun::shell;

namespace {

// Runs command lines through the splitter and apply_command_line and compares the resulting
// RunConfig with what the line asked for. The helper starts from a default RunConfig, so fields
// the line leaves alone show their defaults. The splitter is checked alone first; the later tests
// go through both steps, and the last one sends an argv array through join_arguments and back.
RunConfig configured(const std::string& line) {
  RunConfig c;
  apply_command_line(split_command_line(line), c);
  return c;
}

}  // namespace

TEST(CommandLine, Splitting) {
  struct Case {
    const char* line;
    // Braces stay and hold their blanks together, while an @ pair turns into quotes with its blank
    // as \x02. The expected literal is broken before d because d is a hex digit and would be read
    // into the \x escape.
    std::vector<std::string> args;
  } cases[] = {
      {"wintelun.exe", {"wintelun.exe"}},
      {"\"C:\\Program Files\\w.exe\" a", {"C:\\Program Files\\w.exe", "a"}},
      {"w   a    b ", {"w", "a", "b"}},
      {"w prog \"a b\" @c d@", {"w", "prog", "a b", "\"c\x02" "d\""}},
      {"w {7, my init} x", {"w", "{7, my init}", "x"}},
      {"w \"\"", {"w", ""}},
      {"w \"unterminated text", {"w", "unterminated text"}},
      {"w lone@sign", {"w", "lone@sign"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}

TEST(CommandLine, StartProgramStationAndDirectories) {
  struct Case {
    const char* line;
    std::string program;
    std::vector<std::string> arguments;
    int station;  // -1: not given
    std::string init, home;
    std::vector<std::string> search;
  } cases[] = {
      {"w", "login", {}, -1, "init5w", "\\.", {"\\wintelun", "c:\\wintelun", "\\tr", "c:\\tr"}},
      {"w prog {7,myinit}", "prog", {}, 7, "myinit", "\\.", {"\\wintelun", "c:\\wintelun", "\\tr", "c:\\tr"}},
      {"w prog C:\\app\\", "prog", {}, -1, "init5w", "C:\\app\\", {"C:\\app\\"}},
      {"w prog {7} C:\\app\\", "prog", {}, 7, "init5w", "C:\\app\\", {"C:\\app\\"}},
      {"w prog C:\\app\\ {12|i2|p2}", "prog", {}, 12, "i2", "C:\\app\\", {"C:\\app\\"}},
      {"w prog D:", "prog", {}, -1, "init5w", "D:\\", {"D:"}},
      {"w prog x C:\\app\\ y", "prog", {"x", "C:\\app\\", "y"}, -1, "init5w", "\\.", {"\\wintelun", "c:\\wintelun", "\\tr", "c:\\tr"}},
      {"w {3}", "login", {}, 3, "init5w", "\\.", {"\\wintelun", "c:\\wintelun", "\\tr", "c:\\tr"}},
      {"w prog {x7}", "prog", {}, -1, "init5w", "\\.", {"\\wintelun", "c:\\wintelun", "\\tr", "c:\\tr"}},
  };
  for (const auto& c : cases) {
    const RunConfig r = configured(c.line);
    EXPECT_EQ(r.start_program, c.program) << c.line;
    EXPECT_EQ(r.program_arguments, c.arguments) << c.line;
    EXPECT_EQ(r.station_given ? r.station : -1, c.station) << c.line;
    EXPECT_EQ(r.init_name, c.init) << c.line;
    EXPECT_EQ(r.home_dir, c.home) << c.line;
    EXPECT_EQ(r.search_path, c.search) << c.line;
  }
}

TEST(CommandLine, BracesFieldsReplaceConfigurationNames) {
  const RunConfig r = configured("w p {5,i,p,g,f}");
  EXPECT_EQ(r.station, 5);
  EXPECT_EQ(r.printer_config, "p");
  EXPECT_EQ(r.graphics_config, "g");
  EXPECT_EQ(r.font_config, "f");
  // Empty fields hold their place but set nothing: the name after two commas is the third field,
  // the printer, and the init name keeps its default.
  const RunConfig partial = configured("w p {,,myprn}");
  EXPECT_FALSE(partial.station_given);
  EXPECT_EQ(partial.init_name, "init5w");
  EXPECT_EQ(partial.printer_config, "myprn");
}

TEST(CommandLine, ProgramCommandLine) {
  const RunConfig r = configured("w prog \"a b\" @c d@ \\\\srv\\share x\\ y");
  const std::string mark(1, kArgumentMark);
  EXPECT_EQ(r.program_command_line, mark + "prog" + mark + " a b \"c\x02" "d\" \\\\srv\\share x\\\\ y");
}

// A lone file argument becomes the argument of asociace, which is looked for in the directory of
// the started program.
TEST(CommandLine, AssociationStart) {
  const RunConfig r = configured("C:\\tlas\\wintelun.exe D:\\data\\invoice.txt");
  EXPECT_EQ(r.start_program, "C:\\tlas\\asociace");
  EXPECT_EQ(r.program_arguments, std::vector<std::string>{"D:\\data\\invoice.txt"});
  EXPECT_EQ(r.association_argument, "D:\\data\\invoice.txt");
  // Two arguments: no association.
  EXPECT_EQ(configured("C:\\tlas\\wintelun.exe a b").start_program, "a");
}

TEST(CommandLine, JoinedArgumentsSplitBack) {
  const std::vector<std::string> argv = {"/usr/bin/wintelun", "prog", "a b", "@c d@", "{7, x}", "plain"};
  const auto back = split_command_line(join_arguments(argv));
  EXPECT_EQ(back[2], "a b");
  // Joining must leave the @ pair recognisable, so that it converts just as if it had been typed.
  EXPECT_EQ(back[3], "\"c\x02" "d\"");
  EXPECT_EQ(back[4], "{7, x}");
  EXPECT_EQ(back[5], "plain");
}
