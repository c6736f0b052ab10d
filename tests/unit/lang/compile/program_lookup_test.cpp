// program_lookup_test.cpp — extension orders, search path and case of program names.
#include <gtest/gtest.h>

#include <string>

#include "lang/compile/program_lookup.h"
#include "platform/os/paths.h"
#include "test_support.h"

namespace telun::lang {
namespace {

TEST(ProgramLookup, ExtensionOrdersAndSearchPath) {
  test::TempDir dir;
  os::make_directory(dir.path("lib"));
  dir.write("both.PRG", "");
  dir.write("both.cmp", "");
  dir.write("lib/far.cmd", "");
  dir.write("near.prj", "");
  dir.write("lib/near.cmd", "");
  const std::string d = dir.path() + "/";
  const std::vector<std::string> path{dir.path("lib")};
  struct Case {
    std::string name;
    bool compiled_caller;
    std::string found;  // "" when nothing is found
  };
  const Case cases[] = {
      {d + "both", false, "both.PRG"},     // .prg before .cmp, case resolved
      {d + "both", true, "both.cmp"},      // a compiled caller wants .cmp first
      {d + "BOTH.cmp", false, "both.cmp"},  // an extension is taken as given
      {"far", false, "lib/far.cmd"},       // along the search path
      {d + "near", false, "near.prj"},     // the place as given comes before the search path
      {"missing", false, ""},
      {d + "both.cmd", false, ""},
  };
  for (const auto& c : cases) {
    const auto found = find_program(c.name, path, c.compiled_caller);
    if (c.found.empty()) {
      EXPECT_FALSE(found.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(found.has_value()) << c.name;
    EXPECT_EQ(found->host_path, dir.path(c.found)) << c.name;
  }
  const auto terminal = find_program("ti:", path);
  ASSERT_TRUE(terminal.has_value());
  EXPECT_EQ(terminal->kind, ProgramKind::terminal);
  EXPECT_FALSE(find_program(d + "*.cmd", path).has_value());  // no picker: not found
}

// What a user is told when a start program cannot be found: the extensions, then each place
// with the host directory it stands for; an absolute name skips the search path.
TEST(ProgramLookup, DescribesWhereItLooked) {
  test::TempDir dir;
  os::map_drive('Q', dir.path());
  const std::string cwd = os::current_directory();
  const std::vector<std::string> path{"Q:\\lib", "Q:\\"};
  struct Case {
    std::string name;
    std::string said;
  };
  const Case cases[] = {
      {"prog", "looked for prog.cmd, .prj, .prg, .cmp in\n  the current directory " + cwd + "\n  Q:\\lib\\ = " +
                   dir.path() + "/lib/\n  Q:\\ = " + dir.path() + "/\n"},
      {"sub\\prog.prg", "looked for prog.prg in\n  sub\\ = " + cwd + "/sub/\n  Q:\\lib\\sub\\ = " + dir.path() +
                            "/lib/sub/\n  Q:\\sub\\ = " + dir.path() + "/sub/\n"},
      {"Q:\\app\\prog", "looked for prog.cmd, .prj, .prg, .cmp in\n  Q:\\app\\ = " + dir.path() + "/app/\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_program_search(c.name, path), c.said) << c.name;
  os::unmap_drive('Q');
}

}  // namespace
}  // namespace telun::lang
