// interp_bench.cpp — one counting loop of 10 million passes run by the statement interpreter
// from source and compiled, beside the same loop in C++, Lua 5.4 and Python 3 in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lang/compile/compile_command.h"
#include "lang/value/decimal.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/interpreter.h"
#include "lang/value/variables.h"

using namespace telun::lang;
namespace fs = std::filesystem;

namespace {

constexpr long long kPasses = 10'000'000;
// Every third pass adds i to s: the sum of the multiples of three up to kPasses.
constexpr long long kExpectedSum = 3 * (kPasses / 3) * (kPasses / 3 + 1) / 2;

const char* const kTelunLoop =
    ".setn i = 0\n"
    ".setn s = 0\n"
    ".setn k = 0\n"
    ".do(i < 10000000)\n"
    ".setn i = i + 1\n"
    ".inc k\n"
    ".if(k = 3) .setn s = s + i ; .setn k = 0\n"
    ".end_do\n";

const char* const kLuaLoop =
    "local i, s, k = 0, 0, 0\n"
    "while i < 10000000 do\n"
    "  i = i + 1\n"
    "  k = k + 1\n"
    "  if k == 3 then s = s + i; k = 0 end\n"
    "end\n"
    "print(s)\n";

const char* const kPythonLoop =
    "i = s = k = 0\n"
    "while i < 10000000:\n"
    "    i = i + 1\n"
    "    k = k + 1\n"
    "    if k == 3:\n"
    "        s = s + i\n"
    "        k = 0\n"
    "print(s)\n";

// A work folder holding loop.cmd and its compiled loop.cmp; the process works inside it.
const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("interp_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    fs::current_path(d);
    std::ofstream(d / "loop.cmd") << kTelunLoop;
    std::ofstream(d / "loop.lua") << kLuaLoop;
    std::ofstream(d / "loop.py") << kPythonLoop;
    CommandIo io;
    io.print = [](const std::string&) {};
    tlcmp_command("/sr loop.cmd", io);
    open_statement_machine();
    set_number_format(4, false);
    return d;
  }();
  return dir;
}

long long telun_sum() {
  VariableArea& area = variables();
  const Lookup l = area.find("s");
  if (!l.found) return -1;
  return std::stoll(number_text(area.number_at(l.value)));
}

void run_telun(benchmark::State& state, const char* file) {
  work_dir();
  for (auto _ : state) {
    variables().reset();
    interpreter().run_command_line(std::string("\xAC") + file + "\xAC");
  }
  if (telun_sum() != kExpectedSum) state.SkipWithError("wrong sum");
  state.SetItemsProcessed(state.iterations() * kPasses);
}

void BM_TelunSource(benchmark::State& state) { run_telun(state, "loop.cmd"); }
void BM_TelunCompiled(benchmark::State& state) { run_telun(state, "loop.cmp"); }

void BM_Cpp(benchmark::State& state) {
  for (auto _ : state) {
    long long i = 0, s = 0, k = 0;
    while (i < kPasses) {
      benchmark::DoNotOptimize(i = i + 1);
      if (++k == 3) s += i, k = 0;
    }
    if (s != kExpectedSum) state.SkipWithError("wrong sum");
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
}

// An outside interpreter running its script; the time includes its start (a few ms).
void run_external(benchmark::State& state, const std::string& command) {
  work_dir();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
      state.SkipWithError("cannot start");
      return;
    }
    char out[64] = {};
    const bool got = std::fgets(out, sizeof out, p) != nullptr;
    const int status = ::pclose(p);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    if (!got || status != 0) {
      state.SkipWithError(("not available: " + command).c_str());
      return;
    }
    if (std::atoll(out) != kExpectedSum) state.SkipWithError("wrong sum");
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
}

void BM_Lua(benchmark::State& state) { run_external(state, "lua5.4 loop.lua 2>/dev/null"); }
void BM_Python(benchmark::State& state) { run_external(state, "python3 loop.py 2>/dev/null"); }

}  // namespace

// The machine this runs on is shared: each is run five times and the fastest run counts.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define TELUN_LOOP_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest)

TELUN_LOOP_BENCH(BM_Cpp);
TELUN_LOOP_BENCH(BM_TelunSource)->Iterations(1);
TELUN_LOOP_BENCH(BM_TelunCompiled)->Iterations(1);
TELUN_LOOP_BENCH(BM_Lua)->Iterations(1)->UseManualTime();
TELUN_LOOP_BENCH(BM_Python)->Iterations(1)->UseManualTime();

BENCHMARK_MAIN();
