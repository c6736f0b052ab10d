// builtins.cpp — cost of built-in function calls in expressions, against plain arithmetic
// of the same text length evaluated in the same run (the baseline).
#include <benchmark/benchmark.h>

#include "lang/vm/builtins.h"
#include "lang/value/eval_hooks.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"

namespace {

using namespace telun::lang;

// Measures how long expressions take to evaluate from their text, with a plain arithmetic
// expression as the yardstick for those that call built-in functions. Every benchmark goes through
// run(), which calls setup() once per process to install the functions and give d the value 72000.
// The variables are reset before d is assigned, as the reverse order would lose it.
void setup() {
  static bool done = false;
  if (done) return;
  set_number_format(4, false);
  variables().reset();
  install_builtins(eval_hooks());
  std::size_t pos = 0;
  const char* init = "d = 72000";
  assign_number(init, pos);
  done = true;
}

void run(benchmark::State& state, const char* expr) {
  setup();
  for (auto _ : state) {
    // Back to 0 on each pass, so the whole text is parsed again and parsing is part of the
    // measured cost.
    std::size_t pos = 0;
    benchmark::DoNotOptimize(eval_number(expr, pos));
  }
}

void Baseline_Arithmetic(benchmark::State& s) { run(s, "d * 3 + d / 7 - 12"); }
void Date_AddDays(benchmark::State& s) { run(s, "ad(d, 45)"); }
void Date_Parts(benchmark::State& s) { run(s, "de(d) + me(d) + ro(d)"); }
void Date_Weekday(benchmark::State& s) { run(s, "cd(d)"); }
void Math_Sqrt(benchmark::State& s) { run(s, "sqrt(d)"); }
void Math_PowExact(benchmark::State& s) { run(s, "pow(3, 20)"); }
void Text_Search(benchmark::State& s) { run(s, "t0(\"the quick brown fox jumps\", \"FOX\")"); }

BENCHMARK(Baseline_Arithmetic);
BENCHMARK(Date_AddDays);
BENCHMARK(Date_Parts);
BENCHMARK(Date_Weekday);
BENCHMARK(Math_Sqrt);
BENCHMARK(Math_PowExact);
BENCHMARK(Text_Search);

}  // namespace

BENCHMARK_MAIN();
