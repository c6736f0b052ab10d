// fuzz_test.cpp — mutated program texts (run as source and compiled) and mutated variable
// files (loaded and read back) from a fixed seed corpus: none may crash, hang or trip the
// sanitizers. The mutations are the same on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lang/compile/compile_command.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "lang/vm/interpreter.h"
#include "lib/varsave.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "shell/memory_blocks.h"
#include "shell/run_error.h"
#include "run_fixture.h"

namespace telun::lang::test {
namespace {

// Feeds damaged programs and variable files to the interpreter, the compiler and the loader, and
// passes as long as each input is either handled or refused with a run error. A seeded generator
// picks a corpus entry and edits it, so a failing round comes back on the next run. Programs are
// run from source, compiled, and run again if a compiled file appeared. Variable files are loaded,
// read name by name, saved and loaded once more. Both tests work in a folder of their own because
// they write files under fixed names.
class Mutator {
 public:
  // The seed must not be zero: shifts and exclusive-ors of zero give zero, and the sequence would
  // never leave it.
  explicit Mutator(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to n - 1, and 0 for n = 0, which avoids a division by zero.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

  // One to four edits: a byte changed, a token put in, a stretch cut out or doubled.
  std::string mutate(std::string s, const std::vector<std::string>& tokens) {
    const std::size_t edits = 1 + below(4);
    for (std::size_t e = 0; e < edits; ++e) {
      // Drawn anew for each edit because the text's length changes. The end of the text is
      // included, so an insertion can also append and an erase there removes nothing.
      const std::size_t at = below(s.size() + 1);
      switch (below(5)) {
        case 0:
          // An empty text has no byte to change, so this edit is then skipped.
          if (!s.empty()) s[below(s.size())] = static_cast<char>(next());
          break;
        case 1:
          s.insert(at, tokens[below(tokens.size())]);
          break;
        case 2:
          s.erase(at, below(16));
          break;
        case 3:
          // substr makes a copy first, so the text can be inserted into itself. The stretch is at
          // most 63 characters and may be empty.
          s.insert(at, s.substr(below(s.size() + 1), below(64)));
          break;
        default:
          s.insert(at, 1, static_cast<char>(next()));
          break;
      }
    }
    return s;
  }

 private:
  std::uint64_t state_;
};

// Each seed covers a different group of statements, so that small edits reach loops, calls, error
// traps, preprocessing, macros, array elements and files.
const std::vector<std::string> kProgramSeeds = {
    ".setn i = 0\n.do(i < 5)\n.inc i\n.if(i = 3) .continue\n.end_do\n.sets s = \"a\" | \"b\" + i\n",
    ".setn n = 3\n.call f(n, \"x\")\n.setn v = f(2) + abs(-4)\n.exit\n.f: (a, b)\n.setn r = a * 2\n"
    ".return(r)\n.end_call\n",
    ".onerr .trap\n.goto nowhere\n.trap:\n.onerr #\n.setn x = 1 / 0\n.if(error) .setn y = $filerr\n",
    ".define alpha\n#ifdef alpha\n.setn a = 1\n#else\n.setn a = 2\n#endif\n#if(a = 1)\n.sett t\n#endif\n"
    "<* a comment\nover lines *>\n.setn b = {a > 0 ? 1 : -1}\n",
    ".macro m\n.setn q = q + 1\n.end_macro\n.setn q = 0\n##m\n##m\n.gosub sub\n.exit\n.sub:\n"
    ".setn z = q\n.return\n",
    ".setn a{1} = 5\n.setn a{2} = a{1} * 2\n.if(a{2} = 10 & a{1} > 0 | 1 = 2) .begin\n.sets s = se(\"hello\", 2, 3)\n"
    ".end\n.else .begin\n.setf f\n.end\n",
    ".open 1 fuzz.txt\n.write 1 \"line\"\n.close 1\n.open 2 fuzz.txt\n.read 2 l\n.close 2\n.varsave v.var\n"
    ".varload v.var\n/i,inc.cmd\n",
};

// Many tokens are one half of a pair, such as .do without .end_do or <* without *>, so inserting
// one tends to unbalance the program.
const std::vector<std::string> kProgramTokens = {
    "(", ")", "{", "}", "\"", "'", ",", ";", "|", "&", "!", "-", "*", "/", "\\\\", "\n", ":",
    ".goto a\n", ".a:\n", ".call f(1)\n", ".return(1)\n", ".end_call\n", ".f: (x)\n", ".f: (x,)\n",
    "/i,inc.cmd\n", "/i,missing.cmd\n", "#if(1 = 1)\n", "#ifdef alpha\n", "#else\n", "#endif\n",
    ".do(1 = 1)\n", ".end_do\n", ".break\n", ".onerr #\n", ".onerr .a\n", "<*", "*>", ".es\n",
    "'i'", "999999999999999999", "a{5}", "abs(", "f(", "##m\n", ".macro m\n", ".end_macro\n",
    ".edt\n", ".ddt\n", "%grd\n", "%\n", ".exit\n", ".gosub a\n", ".return\n", ".else ", ".begin\n",
    ".end\n", "$filerr", "$poc1", ".varload v.var\n", ".varsave v.var\n", ".define alpha\n",
};

void run_limited(const std::string& start) {
  Interpreter& in = interpreter();
  in.trap = {};
  // The limit is a point in time, not a duration, so it has to be set again before every run.
  in.time_limit_ms = os::monotonic_ms() + 20;  // mutants that loop for ever are stopped
  variables().reset();
  in.run_command_line(start);
}

TEST(Fuzz, ProgramTextsRunAsSourceAndCompiled) {
  RunFolder folder;
  set_up_interpreter();
  // The seeds and tokens include this file by name; missing.cmd is left absent so that a failing
  // include is tried too.
  ASSERT_TRUE(os::write_file("inc.cmd", ".setn inc = 1\n"));
  CommandIo io;
  io.print = [](const std::string&) {};
  Mutator m(0x5eed);
  for (int i = 0; i < 1500; ++i) {
    const std::string& seed = kProgramSeeds[m.below(kProgramSeeds.size())];
    const std::string text = m.mutate(seed, kProgramTokens);
    ASSERT_TRUE(os::write_file("fuzz.cmd", text));
    // A compiled file from an earlier round must go first, or the check below would run it in
    // place of this round's program.
    os::remove_file("fuzz.cmp");
    // The literal is split after \xAC because the f of fuzz would otherwise be read as another hex
    // digit.
    run_limited("\xAC" "fuzz.cmd\xAC");
    tlcmp_command("/sr fuzz.cmd", io);
    if (os::file_exists("fuzz.cmp")) run_limited("\xAC" "fuzz.cmp\xAC");
  }
  clear_expression_cache();
}

// Entries of every kind, as .varsave writes them (with the exposed size at the end).
std::string variable_file_seed() {
  // Relies on the number format and the memory blocks having been set up by the caller.
  VariableArea& area = variables();
  area.reset();
  area.store_number("n", Num::integer(-125));
  area.store_string("s", "short");
  area.store_string("long", std::string(300, 'x'));
  area.store_logical("f", true);
  std::string record(kFileRecordSize, '\0');
  area.store_value("w", VarType::file, record);
  std::string binding(97, '\0');
  area.store_value("b", VarType::binding, binding);
  // A reference is stored as a length byte followed by the name it refers to, here n.
  std::string ref("\x01" "n");
  area.store_value("r", VarType::reference, ref);
  const std::string path = "seed.var";
  EXPECT_TRUE(save_variables(area, path));
  std::string data;
  EXPECT_TRUE(os::read_file(path, data));
  return data;
}

TEST(Fuzz, VariableFilesLoadOrAreRefused) {
  RunFolder folder;
  set_number_format(4, false);
  mem::init_blocks();
  const std::string seed = variable_file_seed();
  // The 4-byte tokens are as wide as the exposed size at the end of the file; others resemble the
  // start of an entry, with name length, name and type.
  const std::vector<std::string> tokens = {std::string(4, '\0'), std::string(4, '\xFF'), "\x01n\x05\x01n",
                                           "\x01z\x01\x7F", "\x80\x00", std::string("\x01q\x06", 3)};
  Mutator m(0xfa11);
  VariableArea& area = variables();
  for (int i = 0; i < 3000; ++i) {
    const std::string data = m.mutate(seed, tokens);
    ASSERT_TRUE(os::write_file("v.var", data));
    area.reset();
    // Gives the load an existing entry to replace or to append to, whichever the next draw
    // chooses.
    area.store_number("before", Num::integer(1));
    // Only a RunError counts as a refusal; any other exception leaves the loop and fails the test.
    try {
      if (!load_variables(area, "v.var", m.below(2) == 1)) continue;
      // Every name of the level can be read (or fails with an error), and saved again.
      for (const std::uint32_t e : area.entries_of_level(area.level())) {
        const std::string name(area.entry_name(e));
        // Caught per name, so one unreadable value does not keep the remaining names from being
        // read.
        try {
          std::size_t pos = 0;
          eval_value(name, pos);
        } catch (const RunError&) {
        }
      }
      save_variables(area, "again.var");
      // Replaces a level that itself came from a damaged file, so releasing such entries is
      // exercised as well.
      load_variables(area, "v.var", false);
    } catch (const RunError&) {
    }
  }
  area.reset();
  clear_expression_cache();
}

}  // namespace
}  // namespace telun::lang::test
