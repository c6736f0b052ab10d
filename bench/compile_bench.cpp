// compile_bench.cpp — compiling a generated 100 000-line program, against reading its lines.
#include <benchmark/benchmark.h>

#include <string>

#include "lang/compile/compiled_program.h"
#include "lang/compile/compiler.h"
#include "lang/compile/program_reader.h"
#include "lang/compile/source_text.h"

namespace {

// Measures compiling a large generated program, with plain line splitting of the same text as the
// baseline. Both benchmarks take their input from program(), which builds the text once and keeps
// it. The compile benchmark also encodes the result to bytes, so its time covers reading,
// compiling and encoding.
constexpr int kLines = 100000;

// A program of typical lines: assignments, screen output, conditions, loops, labels and
// jumps, subroutines, module calls with parameters and data blocks.
const std::string& program() {
  static const std::string text = [] {
    std::string s;
    int n = 0;
    for (int block = 0; n < kLines; ++block) {
      // The block number goes into labels, variables and subroutine names, which keeps each
      // definition unique and lets the symbol tables grow with the program.
      const std::string b = std::to_string(block);
      s += ".l" + b + ": .setn n" + b + " = n" + b + " + 1   <* count *>\n";
      s += ".xyzn 1,2,'Řádek " + b + "'  \n";
      s += ".if(n" + b + " < 10) .goto l" + b + "\n";
      s += ".do(i < 5)\n .sets a = \"text\" + str(i)\n.end_do\n";
      s += ".call s" + b + "(n" + b + ", 2)\n";
      s += ".s" + b + ": (x, y)\n .inc x\n.end_call\n";
      s += "%zuz\nin.rda\nout.rda\n%\n";
      s += ".enable data\nrow one\nrow two\n.disable data\n";
      n += 19;
    }
    return s;
  }();
  return text;
}

void BM_ReadLines(benchmark::State& state) {  // baseline: split and convert only
  for (auto _ : state) {
    telun::lang::SourceText text(program());
    std::string line;
    std::size_t count = 0;
    while (text.next_line(line)) ++count;
    benchmark::DoNotOptimize(count);
  }
  // An invariant rate multiplies kLines by the iterations and divides by the time, so the figure
  // does not depend on how many iterations ran.
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

void BM_CompileProgram(benchmark::State& state) {
  for (auto _ : state) {
    telun::lang::ProgramReader reader;
    // Reads from memory, so no disk access enters the time.
    reader.open_buffer("bench.cmd", program());
    const auto code = telun::lang::compile_lines(reader, {});
    const std::string bytes =
        telun::lang::CompiledProgram::encode(code.labels, code.code, telun::lang::CompiledForm::cmp, 0x5A5A);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileProgram)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
