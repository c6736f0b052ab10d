// selection_bench.cpp — counting and column statistics over 1 000 000 records that satisfy a
// record condition (a number comparison and a text found anywhere), against SQLite's COUNT,
// SUM, MIN and MAX with the same WHERE over the same data.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/column_statistics.h"
#include "data/field_values.h"
#include "data/rdf_parser.h"
#include "data/table_file.h"
#include "data/table_vars.h"
#include "data/view_conditions.h"

namespace {

// Runs one filter over the same generated records in a table file and in a SQLite database, and
// times both. Each benchmark calls make_data before it opens anything; the first call writes both
// files into one temporary folder and later calls return at once. Opening, preparing the query and
// setting the condition stay outside the timed loops, so an iteration is one complete evaluation
// of the filter. main removes the folder once the benchmarks have run.
constexpr int kRecords = 1'000'000;
constexpr const char* kRdf = "30 6\nnazev 2 2 0 20 58 20 32\ncena 4 12 200 4 32 9 32\npocet 4 14 0 4 32 6 32\n$\n";
constexpr const char* kWords[] = {"jablka", "hrusky", "svestky", "jahody", "tresne", "maliny", "ostruziny"};

const std::string& dir() {
  static const std::string d = [] {
    // mkdtemp writes the chosen letters over the X's, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/telun_bench_XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  return d;
}

// Record 8 gives "hrusky 8". As 7 and 1000 have no common factor, the texts repeat after 7000
// records.
std::string name_of(int i) { return std::string(kWords[i % 7]) + " " + std::to_string(i % 1000); }
int price_of(int i) { return (i * 37) % 100000; }
int count_of(int i) { return (i * 13) % 200; }

// The same records in a table and in SQLite, made once.
void make_data() {
  // The initialiser of a local static runs once per process, which keeps a second benchmark from
  // adding the records again.
  static bool made = [] {
    const auto s = telun::data::parse_rdf(kRdf);
    auto t = telun::data::TableFile::create(dir() + "/z.rda", s, {.buffer_size = 1 << 20});
    std::vector<std::uint8_t> r(t->record_length());
    sqlite3* db = nullptr;
    sqlite3_open((dir() + "/z.db").c_str(), &db);
    // BEGIN puts the inserts in one transaction; otherwise SQLite would commit after each row.
    sqlite3_exec(db, "CREATE TABLE z(nazev TEXT, cena INTEGER, pocet INTEGER); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO z VALUES(?,?,?)", -1, &ins, nullptr);
    for (int i = 1; i <= kRecords; ++i) {
      // The buffer is reused, so it is cleared to keep bytes of the previous record out of this
      // one.
      std::fill(r.begin(), r.end(), 0);
      telun::data::set_text(s.field(0), r.data(), t->record_length(), name_of(i));
      telun::data::set_number(s.field(1), r.data(), t->record_length(), {price_of(i), 2});
      telun::data::set_number(s.field(2), r.data(), t->record_length(), {count_of(i), 0});
      t->append(r.data());
      // The string is a temporary that dies with this statement, before sqlite3_step reads it, so
      // SQLite must take its own copy.
      sqlite3_bind_text(ins, 1, name_of(i).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 2, price_of(i));
      sqlite3_bind_int(ins, 3, count_of(i));
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    t->close();
    return true;
  }();
  (void)made;
}

// Both texts must select the same records or the timings cannot be compared. The count exceeds 50
// for 149 of its 200 values, and of the seven words just "hrusky" contains "sk", so about 106 400
// records pass.
constexpr const char* kCondition = "pocet>>50 nazev==\"-sk\" ;";
constexpr const char* kWhere = "WHERE pocet > 50 AND nazev LIKE '%sk%'";

void BM_Count_Table(benchmark::State& state) {
  make_data();
  auto t = telun::data::open_unbound("z", dir() + "/z.rda");
  telun::data::ViewConditions v(*t);
  v.set_user(kCondition);
  for (auto _ : state) benchmark::DoNotOptimize(telun::data::count_satisfying(v));
}

void BM_Statistics_Table(benchmark::State& state) {
  make_data();
  auto t = telun::data::open_unbound("z", dir() + "/z.rda");
  telun::data::ViewConditions v(*t);
  v.set_user(kCondition);
  for (auto _ : state) benchmark::DoNotOptimize(telun::data::column_statistics(v, 1).satisfying);
}

void sqlite_query(benchmark::State& state, const std::string& sql) {
  make_data();
  sqlite3* db = nullptr;
  sqlite3_open((dir() + "/z.db").c_str(), &db);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
  for (auto _ : state) {
    // An aggregate without GROUP BY yields a single row, so this one step does the whole scan; the
    // reset lets the next iteration run it again.
    sqlite3_step(q);
    benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
}

void BM_Count_SQLite(benchmark::State& state) { sqlite_query(state, std::string("SELECT COUNT(*) FROM z ") + kWhere); }
void BM_Statistics_SQLite(benchmark::State& state) {
  sqlite_query(state, std::string("SELECT COUNT(*), SUM(cena), MIN(cena), MAX(cena) FROM z ") + kWhere);
}

BENCHMARK(BM_Count_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics_SQLite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(dir());
  return 0;
}
