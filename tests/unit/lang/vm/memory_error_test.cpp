// memory_error_test.cpp — memory running out inside a statement is the memory error at that
// statement, trapped or reported like any other, never an abort.
#include <gtest/gtest.h>

#include <new>

#include "lang/value/eval_hooks.h"
#include "lang/value/variables.h"
#include "lang/vm/interpreter.h"
#include "platform/os/files.h"
#include "run_fixture.h"

namespace telun::lang::test {
namespace {

TEST(MemoryError, IsErrorThirtyTwoAtItsStatement) {
  RunFolder folder;
  set_up_interpreter();
  const EvalHooks saved = eval_hooks();
  auto builtin = saved.builtin;
  eval_hooks().builtin = [builtin](std::string_view name, ArgumentReader& args) -> std::optional<Value> {
    if (name == "hoga") throw std::bad_alloc();
    return builtin ? builtin(name, args) : std::nullopt;
  };
  ASSERT_TRUE(os::write_file("mem.cmd",
                             ".onerr #\n.setn x = hoga(1)\n.if(error) .setn got = $filerr\n.setn line = $poc1\n"));
  variables().reset();
  interpreter().run_command_line("\xAC" "mem.cmd\xAC");
  eval_hooks() = saved;
  VariableArea& area = variables();
  const Lookup got = area.find("got"), line = area.find("line");
  ASSERT_TRUE(got.found);
  EXPECT_EQ(number_text(area.number_at(got.value)), "32");
  ASSERT_TRUE(line.found);
  EXPECT_EQ(number_text(area.number_at(line.value)), "2");
}

}  // namespace
}  // namespace telun::lang::test
