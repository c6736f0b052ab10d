// thread_sort_bench.cpp — four sorts of four 250 000-record tables, one after another (%tri,
// the baseline) and on four slots at once (atri( and .wait_thr), each run by wintelun in the
// same work folder; the sorted tables of the two ways must hold the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kTables = 4;
constexpr int kRecords = 250'000;

// The structure of zbozi.rda: a name, a price (the sort key) and a count.
const char* const kStructure =
    "20 6\nnazev 2 2 0 12 58 12 32\ncena 4 8 200 4 32 9 32\npocet 4 10 0 4 32 6 32\n$\n";

fs::path wintelun() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src/app/wintelun"; }

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A table's bytes after the first 100 of its header, which hold the time of its last write.
std::string table_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  return bytes.size() > 100 ? bytes.substr(100) : std::string();
}

bool run_program(const fs::path& dir, const std::string& program) {
  const std::string command = "cd '" + dir.string() + "' && '" + wintelun().string() + "' --headless --drive C=" +
                              dir.string() + " " + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The work folder: the unsorted tables u1..u4 (keys spread by a multiplicative step).
const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("telun_thread_sort_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    write_file(d / "zbozi.rdf", kStructure);
    std::string gen = "_openw z, \"zbozi.rda\"\n.setn i = 0\n.do(i < " + std::to_string(kRecords) +
                      ")\n.inc i\n.setn x = i * 7919\n.setn z.cena = (x - 250007 * ce(x / 250007)) / 100\n"
                      ".sets z.nazev = \"r\" + i\n.setn z.pocet = i\n_write z, 0\n.end_do\n_close z\n";
    write_file(d / "gen.cmd", gen);
    run_program(d, "gen");
    for (int t = 1; t <= kTables; ++t) fs::copy_file(d / "zbozi.rda", d / ("u" + std::to_string(t) + ".rda"));
    std::string seq, async;
    for (int t = 1; t <= kTables; ++t) {
      const std::string n = std::to_string(t);
      write_file(d / ("t" + n + ".rdf"), kStructure);
      seq += "%tri\nt" + n + "\ncena,pocet\n%\n";
      async += "atri(" + std::to_string(t + 1) + ", \"t" + n + "\", \"cena,pocet\")\n";
    }
    write_file(d / "seq.cmd", seq);
    write_file(d / "async.cmd", async + ".wait_thr\n");
    return d;
  }();
  return dir;
}

void fresh_tables(const fs::path& d) {
  for (int t = 1; t <= kTables; ++t) {
    const std::string n = std::to_string(t);
    fs::copy_file(d / ("u" + n + ".rda"), d / ("t" + n + ".rda"), fs::copy_options::overwrite_existing);
  }
}

// Runs `program` on fresh tables; the time is that of the run. The sequential run keeps its
// results (r1..r4), which the asynchronous one must match byte for byte.
void sorts(benchmark::State& state, const char* program, bool keep) {
  const fs::path& d = work_dir();
  if (!fs::exists(d / "u1.rda")) return state.SkipWithError("the tables could not be made");
  for (auto _ : state) {
    fresh_tables(d);
    const auto start = std::chrono::steady_clock::now();
    if (!run_program(d, program)) return state.SkipWithError("wintelun failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  for (int t = 1; t <= kTables; ++t) {
    const std::string n = std::to_string(t);
    if (keep) fs::copy_file(d / ("t" + n + ".rda"), d / ("r" + n + ".rda"), fs::copy_options::overwrite_existing);
    else if (table_bytes(d / ("t" + n + ".rda")) != table_bytes(d / ("r" + n + ".rda")))
      return state.SkipWithError("the asynchronous sorts differ from the sequential ones");
  }
  state.counters["processors"] = std::thread::hardware_concurrency();
}

void BM_FourSortsOneAfterAnother(benchmark::State& state) { sorts(state, "seq", true); }
void BM_FourSortsOnFourSlots(benchmark::State& state) { sorts(state, "async", false); }

BENCHMARK(BM_FourSortsOneAfterAnother)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourSortsOnFourSlots)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
