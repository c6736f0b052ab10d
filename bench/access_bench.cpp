// access_bench.cpp — table access from a TELUN program: append 100 000 records, read them
// all, find the 1 000 that a condition picks and update 10 000 under the record lock; the
// same work through the record layer in C++ and through Python 3's sqlite3 (one transaction)
// in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/field_numbers.h"
#include "data/field_values.h"
#include "data/lock_manager.h"
#include "data/rdf_parser.h"
#include "data/table_file.h"
#include "data/table_statements.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/interpreter.h"

namespace fs = std::filesystem;
using namespace telun;

namespace {

// Times one table workload four ways: an interpreted program, the same program with locks off,
// direct record-layer calls, and an SQLite script in a child process. Each benchmark calls
// work_dir() first, because it writes the scripts, makes their folder the current one and readies
// the statement machine; the relative file names depend on that. Each way yields a sum and a match
// count, which are compared with kSum and kFound. The sizes also stand as literals in both script
// texts, so constants and scripts must change together.
constexpr int kRecords = 100'000;
constexpr int kUpdates = 10'000;
// Records 99 001 to 100 000 meet pocet > 99000, which makes 1 000.
constexpr int kFound = 1'000;
// The read pass sums pocet (= the record number); the updates add 1 to every tenth record.
constexpr long long kSum = 1LL * kRecords * (kRecords + 1) / 2;

// BM_RecordLayer takes the fields by position, 0 nazev, 1 cena, 2 pocet, so their order here
// matters.
const char* const kRdf = "20 6\nnazev 2 2 0 20 58 20 32\ncena 4 12 200 4 32 9 32\npocet 4 14 0 4 32 6 32\n$\n";

// The sum and the search come before the updates, so s and f see the values as appended. _search
// supplies the first match and _find each later one, hence the count goes up before _find is
// called. s and f stay behind as variables for run_telun() to check.
const char* const kTelun =
    "_openw t, \"b.rda\", \"b.rdf\"\n"
    ".setn i = 0\n"
    ".do(i < 100000)\n"
    ".setn i = i + 1\n"
    ".sets t.nazev = \"zbozi\"\n"
    ".setn t.cena = i\n"
    ".setn t.pocet = i\n"
    "_write t, 0\n"
    ".end_do\n"
    "_close t\n"
    "_openrw t, \"b.rda\"\n"
    ".setn s = 0\n"
    ".do(1 = 1)\n"
    "_read t +\n"
    ".if($nul = \"n\") .break\n"
    ".setn s = s + t.pocet\n"
    ".end_do\n"
    ".setn f = 0\n"
    "_search t (pocet > 99000)\n"
    ".do($nul = \"y\")\n"
    ".setn f = f + 1\n"
    "_find t (pocet > 99000)\n"
    ".end_do\n"
    ".setn j = 0\n"
    ".do(j < 10000)\n"
    ".setn j = j + 1\n"
    "_read t, j * 10\n"
    "_lock t\n"
    ".setn t.pocet = t.pocet + 1\n"
    "_write t\n"
    ".end_do\n"
    "_close t\n";

// Column 3 of select * is pocet, after id, nazev and cena. The single commit at the end keeps
// inserts and updates in one transaction, and the printed line is what BM_PythonSqlite compares.
const char* const kPython =
    "import sqlite3, os\n"
    "if os.path.exists('b.db'): os.remove('b.db')\n"
    "c = sqlite3.connect('b.db')\n"
    "c.execute('create table t (id integer primary key, nazev text, cena numeric, pocet integer)')\n"
    "c.executemany('insert into t values (?, ?, ?, ?)', (((i, 'zbozi', i, i) for i in range(1, 100001))))\n"
    "s = sum(r[3] for r in c.execute('select * from t order by id'))\n"
    "f = sum(1 for r in c.execute('select * from t where pocet > 99000'))\n"
    "for j in range(1, 10001):\n"
    "    p = c.execute('select pocet from t where id = ?', (j * 10,)).fetchone()[0]\n"
    "    c.execute('update t set pocet = ? where id = ?', (p + 1, j * 10))\n"
    "c.commit()\n"
    "print(s, f)\n";

// The static initialiser does the setup once per process, however many benchmarks call it; the
// process id in the folder name keeps parallel runs apart.
const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("access_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    fs::current_path(d);
    std::ofstream(d / "b.rdf") << kRdf;
    std::ofstream(d / "bench.cmd") << kTelun;
    // The same with the locks off: one user's tables (not shared, no record locks).
    std::ofstream(d / "alone.cmd") << "_mode 8\n" << kTelun << "_mode 10\n";
    std::ofstream(d / "bench.py") << kPython;
    lang::open_statement_machine();
    data::register_table_statements();
    lang::set_number_format(4, false);
    return d;
  }();
  return dir;
}

// Gives -1 for a name that does not exist; neither expected result is -1, so a program that never
// set the variable fails the check.
long long variable(const char* name) {
  const lang::Lookup l = lang::variables().find(name);
  return l.found ? std::stoll(lang::number_text(lang::variables().number_at(l.value))) : -1;
}

void run_telun(benchmark::State& state, const std::string& program) {
  work_dir();
  for (auto _ : state) {
    // Without the old table and variables gone, a later iteration could start from the records or
    // results of the one before.
    fs::remove("b.rda");
    lang::variables().reset();
    lang::interpreter().run_command_line("\xAC" + program + "\xAC");
  }
  // Checks the last iteration only, since reset() clears the variables at the start of each.
  if (variable("s") != kSum || variable("f") != kFound) state.SkipWithError("wrong result");
  // Three passes over the records (append, read, search) and the updates: 310 000 items per
  // iteration.
  state.SetItemsProcessed(state.iterations() * (kRecords * 3 + kUpdates));
}

void BM_Telun(benchmark::State& state) { run_telun(state, "bench.cmd"); }
void BM_TelunWithoutLocks(benchmark::State& state) { run_telun(state, "alone.cmd"); }

void BM_RecordLayer(benchmark::State& state) {
  work_dir();
  const data::Structure s = data::parse_rdf(kRdf);
  const data::Field nazev = s.field(0), cena = s.field(1), pocet = s.field(2);
  long long sum = 0, found = 0;
  for (auto _ : state) {
    fs::remove("c.rda");
    {
      // As the program's _openw fills a new shared table: a write-behind buffer, a change map.
      data::CreateOptions c;
      c.buffer_size = 64 * 1024;
      c.network = c.change_map = true;
      auto t = data::TableFile::create("c.rda", s, c);
      // One buffer serves all appends; it is zeroed before each record so that nothing of the
      // previous one remains.
      std::vector<std::uint8_t> r(t->record_length());
      for (int i = 1; i <= kRecords; ++i) {
        std::fill(r.begin(), r.end(), 0);
        data::set_text(nazev, r.data(), t->record_length(), "zbozi");
        data::set_field_num(cena, r.data(), t->record_length(), lang::Num::integer(i));
        data::set_field_num(pocet, r.data(), t->record_length(), lang::Num::integer(i));
        t->append(r.data());
      }
      // Closed before the file is opened again below, so the read passes work on a finished table.
      t->close();
    }
    data::OpenOptions o;
    o.network = true;
    auto t = data::TableFile::open("c.rda", nullptr, o);
    const std::uint32_t len = t->record_length();
    std::vector<std::uint8_t> r(len), copy(len);
    sum = found = 0;
    // Record numbers start at 1, and kRecordMissing after the last one ends the pass.
    for (std::uint32_t n = 1; t->read(n, r.data()) != data::kRecordMissing; ++n)
      sum += lang::rescale(*data::field_num(pocet, r.data(), len), 0).v;
    // No index is used: the condition is tested on every record, and each true comparison adds 1.
    for (std::uint32_t n = 1; t->read(n, r.data()) != data::kRecordMissing; ++n)
      found += lang::rescale(*data::field_num(pocet, r.data(), len), 0).v > 99000;
    for (int j = 1; j <= kUpdates; ++j) {
      t->read(j * 10, r.data());
      // The record was read before it was locked, so another station could have changed it in
      // between. The second read, under the lock, is compared with the first to detect that.
      data::lock_record(*t, j * 10);
      t->read_header();  // the change map: what other stations wrote is read again
      t->read(j * 10, copy.data());
      if (copy != r) state.SkipWithError("changed");
      const lang::Num p = *data::field_num(pocet, r.data(), len);
      // Record 10 holds pocet 10 and gets 11.
      data::set_field_num(pocet, r.data(), len, lang::Num::integer(lang::rescale(p, 0).v + 1));
      // Written before the unlock, so the next holder of the lock finds the new value.
      t->write(j * 10, r.data());
      data::unlock_record(*t, j * 10);
    }
    t->close();
  }
  if (sum != kSum || found != kFound) state.SkipWithError("wrong result");
  state.SetItemsProcessed(state.iterations() * (kRecords * 3 + kUpdates));
}

void BM_PythonSqlite(benchmark::State& state) {
  work_dir();
  for (auto _ : state) {
    // The clock runs from before popen() until pclose() has waited for the exit, so Python's own
    // start is part of the time.
    const auto start = std::chrono::steady_clock::now();
    FILE* p = ::popen("python3 bench.py 2>/dev/null", "r");
    char out[64] = {};
    const bool got = p && std::fgets(out, sizeof out, p) != nullptr;
    const int status = p ? ::pclose(p) : -1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    // A missing python3 still lets popen() succeed, because the shell starts; it shows as no
    // output and a non-zero status.
    if (!got || status != 0) {
      state.SkipWithError("python3 with sqlite3 not available");
      return;
    }
    // The line must be exactly "5000050000 1000" with its newline, which fgets() keeps.
    if (std::string(out) != std::to_string(kSum) + " " + std::to_string(kFound) + "\n")
      state.SkipWithError("wrong result");
  }
  state.SetItemsProcessed(state.iterations() * (kRecords * 3 + kUpdates));
}

}  // namespace

// Needs at least one value, as it dereferences the minimum; the macro below supplies three
// repetitions.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define TELUN_ACCESS_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", fastest)

TELUN_ACCESS_BENCH(BM_RecordLayer);
TELUN_ACCESS_BENCH(BM_Telun);
TELUN_ACCESS_BENCH(BM_TelunWithoutLocks);
// Manual time makes the SetIterationTime() value count.
TELUN_ACCESS_BENCH(BM_PythonSqlite)->UseManualTime();

BENCHMARK_MAIN();
