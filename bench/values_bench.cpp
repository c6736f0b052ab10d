// values_bench.cpp — variable lookup and store in an area of 1000 variables, a 10-operator
// expression and a whole counting loop body, each beside a plain C++ baseline of the same work.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "lang/value/conditions.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"

using namespace telun::lang;

namespace {

// Measures variable access, expression evaluation and a loop body in the interpreter, with plain
// C++ versions beside several of them. The language benchmarks share the one area returned by
// variables(), so each first calls this function, directly or through loop_area, to empty it and
// store var0 to var999 with the values 0 to 999. Evaluators that read text take a position by
// reference, which is why the loops set it to 0 before each text. The returned names let the
// lookups avoid building strings while timed.
std::vector<std::string> fill_area() {
  set_number_format(4, false);
  variables().reset();
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("var" + std::to_string(i));
    variables().store_number(names.back(), Num::integer(i));
  }
  return names;
}

void BM_LookupStore(benchmark::State& state) {
  const auto names = fill_area();
  VariableArea& area = variables();
  std::size_t k = 0;
  for (auto _ : state) {
    // As 7 and 8 have no common factor, the index visits eight names in turn: var500, var507,
    // var506 and so on.
    const std::string& name = names[(k++ * 7) % 8 + 500];  // a working set the lookup cache holds
    const Lookup r = area.find(name);
    area.store_number(name, add(area.number_at(r.value), Num::integer(1)));
  }
}
BENCHMARK(BM_LookupStore);

void BM_LookupStoreBaseline(benchmark::State& state) {
  std::unordered_map<std::string, long long> map;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("var" + std::to_string(i)), map[names.back()] = i;
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& name = names[(k++ * 7) % 8 + 500];
    // Two hash lookups, one to read and one to store, match the find and store_number of the
    // measured version.
    map[name] = map.find(name)->second + 1;
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_LookupStoreBaseline);

void BM_LookupScan(benchmark::State& state) {
  const auto names = fill_area();
  std::size_t k = 0;
  // 37 has no common factor with 1000, so each name comes up once before any repeats: var0, var37,
  // var74. This is the opposite of the eight-name set in BM_LookupStore.
  for (auto _ : state) benchmark::DoNotOptimize(variables().find(names[(k++ * 37) % 1000]));
}
BENCHMARK(BM_LookupScan);

void BM_Expression10(benchmark::State& state) {
  fill_area();
  variables().store_number("a", Num::integer(3));
  variables().store_number("b", Num::integer(4));
  // With a = 3 and b = 4 this is 3 + 8 - 6 + 2 + 7 - 12 + 1 = 3. The division is exact, so the
  // integer baseline computes the same value.
  const std::string text = "a + b * 2 - (a - 1) * 3 + b / 2 + 7 - a * b + 1";
  for (auto _ : state) {
    std::size_t pos = 0;
    benchmark::DoNotOptimize(eval_number(text, pos));
  }
}
BENCHMARK(BM_Expression10);

void BM_Expression10Baseline(benchmark::State& state) {
  // volatile forces a fresh load in each iteration; with plain constants the compiler could reduce
  // the expression to 3 beforehand.
  volatile long long va = 3, vb = 4;
  for (auto _ : state) {
    const long long a = va, b = vb;
    benchmark::DoNotOptimize(a + b * 2 - (a - 1) * 3 + b / 2 + 7 - a * b + 1);
  }
}
BENCHMARK(BM_Expression10Baseline);

void BM_LoopStatement(benchmark::State& state) {
  fill_area();
  variables().store_number("i", Num::integer(0));
  const std::string setn = "i = i + 1", cond = "i < 100000000)";
  for (auto _ : state) {
    std::size_t pos = 0;
    assign_number(setn, pos);
    pos = 0;
    benchmark::DoNotOptimize(eval_condition(cond, pos, true));
  }
}
BENCHMARK(BM_LoopStatement);

// The body of a counting loop: i = i + 1; every third time s = s + i; the loop test
// i < 10000000. One benchmark iteration is one loop iteration; the area holds 1000 others.
constexpr long long kLoopEnd = 10000000;

void loop_area() {
  fill_area();
  variables().store_number("i", Num::integer(0));
  variables().store_number("s", Num::integer(0));
}

void BM_LoopBody(benchmark::State& state) {
  loop_area();
  const std::string inc = "i = i + 1", sum = "s = s + i", test = "i < 10000000)";
  int third = 0;
  for (auto _ : state) {
    std::size_t pos = 0;
    assign_number(inc, pos);
    // From a fresh start s is increased at i = 3, 6 and 9, giving 3, 9 and 18.
    if (++third == 3) {
      third = 0;
      pos = 0;
      assign_number(sum, pos);
    }
    pos = 0;
    // When i reaches 10 000 000 the test fails and i starts again at 0, so the benchmark can run
    // for more iterations than the loop has.
    if (!eval_condition(test, pos, true)) variables().store_number("i", Num::integer(0));
  }
}
BENCHMARK(BM_LoopBody);

void BM_LoopBodyPrepared(benchmark::State& state) {
  loop_area();
  // The texts are prepared once before timing, so the loop measures execution alone; BM_LoopBody
  // hands over the text each time.
  const Prepared inc = prepare_assign_number("i = i + 1", 0), sum = prepare_assign_number("s = s + i", 0),
                 test = prepare_condition("i < 10000000)", 0);
  int third = 0;
  for (auto _ : state) {
    std::size_t pos = 0;
    assign(inc, pos);
    if (++third == 3) {
      third = 0;
      assign(sum, pos);
    }
    if (!eval_condition(test, pos)) variables().store_number("i", Num::integer(0));
  }
}
BENCHMARK(BM_LoopBodyPrepared);

void BM_LoopBodyBaseline(benchmark::State& state) {
  long long i = 0, s = 0;
  int third = 0;
  for (auto _ : state) {
    i = i + 1;
    if (++third == 3) third = 0, s = s + i;
    // kLoopEnd has to equal the limit written in the test texts of the other two versions.
    if (!(i < kLoopEnd)) i = 0;
    benchmark::DoNotOptimize(i);  // kept in memory, as the variables are
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_LoopBodyBaseline);

}  // namespace

BENCHMARK_MAIN();
