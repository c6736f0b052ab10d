// compile_command_test.cpp — argument forms and output names of tlcmp and trtxt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/compile/compile_command.h"
#include "lang/compile/message_file.h"
#include "platform/os/text.h"
#include "test_support.h"

namespace telun::lang {
namespace {

// Runs the tlcmp and trtxt commands on real files in a temporary folder and checks the output
// names, the exit states and the printed lines. The tlcmp() helper converts its UTF-8 arguments to
// the internal character set and returns the result together with the listing, while
// trtxt_command() is called directly.
struct CommandRun {
  CommandResult result;
  std::vector<std::string> listing;
};

CommandRun tlcmp(const std::string& args) {
  CommandRun run;
  CommandIo io;
  io.print = [&](const std::string& s) { run.listing.push_back(s); };
  run.result = tlcmp_command(os::utf8_to_internal(args), io);
  return run;
}

TEST(TlcmpCommand, FormsAndOutputNames) {
  test::TempDir dir;
  // The folder must exist before the cases run: an existing directory as second argument receives
  // out/a.cmp, while any other name is the output file itself, with .cmp added to named and
  // other.bin kept.
  os::make_directory(dir.path("out"));
  dir.write("a.cmd", ".beep\n");
  dir.write("b.cmd", ".sound\n");
  dir.write("c.prg", ".beep\n");
  const std::string d = dir.path() + "/";
  struct Case {
    std::string args;
    // The number of names must also equal the count of files the command reports.
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {d + "a", {"a.crt"}},                         // .cmd added, .crt by default
      {"/sr " + d + "a.cmd", {"a.cmp"}},
      {"/RT " + d + "a", {"a.crt"}},
      {d + "c.prg", {"c.crt"}},
      {"/sr " + d + "a " + d + "out", {"out/a.cmp"}},  // into a directory
      {"/sr " + d + "a " + d + "named", {"named.cmp"}},
      {d + "a " + d + "other.bin", {"other.bin"}},
      {d + "*", {"a.crt", "b.crt"}},               // every .cmd of the folder
  };
  for (const auto& c : cases) {
    // Outputs of the case before are removed, or an old a.crt would let a later case pass. An
    // output name new to the table has to be added to this list.
    for (const char* f : {"a.crt", "a.cmp", "b.crt", "c.crt", "out/a.cmp", "named.cmp", "other.bin"})
      os::remove_file(dir.path(f));
    const CommandRun run = tlcmp(c.args);
    EXPECT_EQ(run.result.exstat, 1) << c.args;
    EXPECT_EQ(run.result.files, static_cast<int>(c.written.size())) << c.args;
    for (const auto& f : c.written) EXPECT_TRUE(os::file_exists(dir.path(f))) << c.args << " -> " << f;
  }
  // .cmd is added to the name even when no such file exists, and the printed line shows it.
  // Failure gives exstat 4, success 1.
  const CommandRun missing = tlcmp(d + "nothing");
  EXPECT_EQ(missing.result.error, 1);
  EXPECT_EQ(missing.result.exstat, 4);
  EXPECT_EQ(missing.listing, std::vector<std::string>{d + "nothing.cmd nepřeložen!"});
}

TEST(TrtxtCommand, NamesTheOutputWithATrailingDot) {
  test::TempDir dir;
  dir.write("msg.txt", "\xEF\xBB\xBFPrvní\nDruhá\n");
  CommandIo io;
  const std::string d = dir.path() + "/";
  EXPECT_EQ(trtxt_command(d + "msg.txt", io).exstat, 1);
  EXPECT_TRUE(os::file_exists(dir.path("msg.")));
  // An extension given for the output is dropped as well: chb.lst is written as chb. with nothing
  // after the dot.
  EXPECT_EQ(trtxt_command(d + "msg.txt, " + d + "chb.lst", io).exstat, 1);
  MessageFile file;
  ASSERT_TRUE(file.load_file(dir.path("chb.")));
  // Messages count from 1, and the byte order mark at the start of the file is not part of the
  // first text.
  EXPECT_EQ(os::internal_to_utf8(*file.text(1)), "První");
  const auto missing = trtxt_command(d + "none.txt", io);
  EXPECT_EQ(missing.error, 111);
  EXPECT_EQ(missing.exstat, 4);
}

}  // namespace
}  // namespace telun::lang
