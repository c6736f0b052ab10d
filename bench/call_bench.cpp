// call_bench.cpp — a subroutine called 100 000 times from an expression (gsb, call) beside the
// same subroutine reached by the .gosub and .call statements, the baseline of the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lang/vm/builtin_services.h"
#include "lang/vm/builtins.h"
#include "lib/families.h"
#include "lang/value/decimal.h"
#include "lang/vm/dispatch.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/expr_value.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/interpreter_hooks.h"
#include "lang/value/variables.h"

using namespace telun::lang;
namespace fs = std::filesystem;

namespace {

// Compares four ways to reach a subroutine, two statements and two expression functions, each in a
// generated loop that differs only in its call line. set_up() writes the four programs once and
// enters their folder; run() then executes one by name. The loop limit is a literal in program(),
// so it must follow kPasses.
constexpr long long kPasses = 100'000;

// The loop around one call line; the subroutines count their passes in k.
std::string program(const char* call_line) {
  // .exit ends the main part, so control does not fall through into .bump and .tick below it.
  return std::string(".setn i = 0\n.setn k = 0\n.do(i < 100000)\n.setn i = i + 1\n") + call_line +
         "\n.end_do\n.exit\n.bump:\n.inc k\n.return\n.tick: ()\n.end_call\n";
}

void set_up() {
  // A static initialiser, so the files and the statement machine are set up on the first call
  // only.
  static const bool done = [] {
    const fs::path d = fs::temp_directory_path() / ("call_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    fs::current_path(d);
    std::ofstream(d / "gosub.cmd") << program(".gosub .bump");
    std::ofstream(d / "gsb.cmd") << program(".setn r = gsb(\"bump\")");
    std::ofstream(d / "call.cmd") << program(".call tick()");
    std::ofstream(d / "callfn.cmd") << program(".setn r = call(\"tick\")");
    open_statement_machine();
    open_library_families();
    set_number_format(4, false);
    return true;
  }();
  (void)done;
}

void run(benchmark::State& state, const char* file, bool counts) {
  set_up();
  for (auto _ : state) {
    // k is checked after the last iteration, and i and k must not carry over.
    variables().reset();
    interpreter().run_command_line(std::string("\xAC") + file + "\xAC");
  }
  // Only .bump increments k; .tick is empty, so the two call variants pass false and go unchecked.
  if (counts) {
    const Lookup k = variables().find("k");
    if (!k.found || number_text(variables().number_at(k.value)) != std::to_string(kPasses))
      state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
}

void BM_GosubStatement(benchmark::State& state) { run(state, "gosub.cmd", true); }
void BM_GsbFunction(benchmark::State& state) { run(state, "gsb.cmd", true); }
void BM_CallStatement(benchmark::State& state) { run(state, "call.cmd", false); }
void BM_CallFunction(benchmark::State& state) { run(state, "callfn.cmd", false); }

}  // namespace

BENCHMARK(BM_GosubStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GsbFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallFunction)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
