// module_sort_bench.cpp — the sort of %tri over a million records by a Czech text and a
// descending number, against SQLite's CREATE TABLE ... AS SELECT ... ORDER BY (with its
// byte order, and with the same Czech order as a collation) and GNU sort over the same
// text, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "data/collation.h"
#include "data/field_types.h"
#include "data/modules/table_sort.h"
#include "data/rdf_parser.h"
#include "data/table_file.h"
#include "platform/os/files.h"
#include "platform/os/text.h"

namespace {

namespace data = telun::data;

constexpr int kRecords = 1'000'000;

// The directory is made on the first call and its path kept for the process, so the tables, the
// database, the text files and the sorter's work directory share one place. mkdtemp writes over
// the X characters, which is why the pattern is a local array and not a literal.
const std::string& dir() {
  static const std::string d = [] {
    char pattern[] = "/tmp/telun_module_sort_bench_XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  return d;
}

struct Row {
  std::string name;  // internal code page, 20 bytes blank padded
  std::int32_t price;
};

// The fixed seed repeats the same pseudo-random sequence. 16 stems times 5000 numbers give at most
// 80 000 names for a million records, about 12 records to a name, so the descending price really
// decides part of the order.
const std::vector<Row>& rows() {
  static const std::vector<Row> v = [] {
    static const char* stems[] = {"cukr", "čaj", "chléb", "hrách", "Čočka", "zelí", "žito", "šunka",
                                  "sůl", "Suk", "ovoce", "Ořech", "řepa", "rýže", "ďábel", "dýně"};
    std::mt19937 rng(3);
    std::vector<Row> out;
    for (int i = 0; i < kRecords; ++i) {
      std::string name = telun::os::utf8_to_internal(stems[rng() % std::size(stems)]) + std::to_string(rng() % 5000);
      // Padding comes after the conversion, so 20 counts bytes of the internal code page. The
      // table copy and the SQLite binding both read exactly 20 bytes from each name.
      name.resize(20, ' ');
      out.push_back({name, std::int32_t(rng() % 100000)});
    }
    return out;
  }();
  return v;
}

// The unsorted table, made once; each run sorts a fresh copy of it.
const std::string& unsorted_table() {
  static const std::string path = [] {
    const std::string p = dir() + "/unsorted.rda";
    auto t = data::TableFile::create(
        p, data::parse_rdf("16 6\nnazev 2 2 0 20 58 20 32\ncena 4 12 200 4 32 9 32\nporadi 4 14 0 4 32 9 32\n$\n"),
        {.buffer_size = 1 << 20});
    // One buffer serves all records. The copies below fill bytes 2 to 29 each time (20 for the
    // name, 4 for the price, 4 for the input position), and bytes 0 and 1 keep their zero.
    std::vector<std::uint8_t> r(t->record_length(), 0);
    std::int32_t i = 0;
    for (const Row& row : rows()) {
      std::memcpy(&r[2], row.name.data(), 20);
      std::memcpy(&r[22], &row.price, 4);
      std::memcpy(&r[26], &i, 4);
      ++i;
      t->append_as_is(r.data());
    }
    t->close();
    return p;
  }();
  return path;
}

// The high-water mark of the whole process, in KiB on Linux. It never falls, so it includes rows()
// and whatever ran earlier: the 16 MiB run cannot show less than the 64 MiB run before it.
long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_Tri(benchmark::State& state) {
  // The parts compare in this order: the 20-byte name ascending, then the 4-byte price descending
  // (-1). The second member packs the field type in the low bits and the mode from bit 5 up.
  const data::SortKey key = {
      data::KeyPart{1, std::uint8_t(data::kText | (data::kModeWide << 5)), 1, 20, 0},
      data::KeyPart{11, std::uint8_t(data::kNumber | (data::kModeNarrow << 5)), -1, 4, 0}};
  const std::string target = dir() + "/sorted.rda";
  telun::data::modules::SortStats stats;
  // The benchmark argument is in MiB: 64 becomes 67 108 864 bytes.
  const std::size_t budget = std::size_t(state.range(0)) << 20;
  unsorted_table();
  for (auto _ : state) {
    // The sort writes its result over its own input, so without a new copy the second iteration
    // would get sorted data. The copying stays off the clock.
    state.PauseTiming();
    telun::os::copy_file(unsorted_table(), target);
    state.ResumeTiming();
    data::modules::sort_table(target, target, key, {budget, dir()}, &stats);
  }
  state.counters["runs"] = double(stats.runs);
  state.counters["sorter_peak_MiB"] = double(stats.peak_bytes) / (1 << 20);
  state.counters["process_peak_MiB"] = double(peak_rss_kib()) / 1024;
}
BENCHMARK(BM_Tri)->Arg(64)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

// SQLite passes lengths and does not promise a terminating zero, so the views are built from na
// and nb.
int czech_collation(void*, int na, const void* a, int nb, const void* b) {
  return data::compare_czech(std::string_view(static_cast<const char*>(a), std::size_t(na)),
                             std::string_view(static_cast<const char*>(b), std::size_t(nb)));
}

sqlite3* sqlite_table() {
  const std::string path = dir() + "/t.sqlite";
  static bool made = false;
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
  sqlite3_create_collation(db, "czech", SQLITE_UTF8, nullptr, czech_collation);
  if (!made) {
    // The BEGIN at the end holds all the inserts in one transaction up to the COMMIT below;
    // otherwise each row would be a transaction of its own.
    sqlite3_exec(db, "CREATE TABLE t(nazev TEXT, cena INTEGER, poradi INTEGER); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?)", -1, &st, nullptr);
    int i = 0;
    for (const Row& row : rows()) {
      // The internal text as it is: the collation compares it as the table does.
      sqlite3_bind_text(st, 1, row.name.data(), 20, SQLITE_STATIC);
      sqlite3_bind_int(st, 2, row.price);
      sqlite3_bind_int(st, 3, i++);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    made = true;
  }
  return db;
}

void sqlite_sort(benchmark::State& state, const char* order) {
  sqlite3* db = sqlite_table();
  // The statement fails if s already exists, hence the untimed DROP before each run.
  const std::string sql = std::string("CREATE TABLE s AS SELECT * FROM t ORDER BY ") + order;
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(db, "DROP TABLE IF EXISTS s", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
  }
  sqlite3_close(db);
}

// With no COLLATE the name is compared by SQLite's default BINARY, byte by byte.
void BM_SQLite_ByteOrder(benchmark::State& state) { sqlite_sort(state, "nazev, cena DESC"); }
BENCHMARK(BM_SQLite_ByteOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SQLite_CzechCollation(benchmark::State& state) { sqlite_sort(state, "nazev COLLATE czech, cena DESC"); }
BENCHMARK(BM_SQLite_CzechCollation)->Unit(benchmark::kMillisecond)->Iterations(3);

// GNU sort over the same records as text lines: name, a tab, price; byte order (LC_ALL=C).
void BM_GnuSort(benchmark::State& state) {
  const std::string in = dir() + "/rows.txt", out = dir() + "/sorted.txt";
  {
    // The inner block closes the stream, so the whole text is on file before sort opens it.
    std::ofstream f(in, std::ios::binary);
    for (const Row& row : rows()) f << telun::os::internal_to_utf8(row.name) << '\t' << row.price << '\n';
  }
  // The key -k1,1 stops at the tab, so the price takes no part in the name comparison; -k2,2nr
  // then orders it numerically, largest first. The input file is left as it was, so repeated runs
  // need no new copy.
  const std::string command = "LC_ALL=C sort -t '\t' -k1,1 -k2,2nr -o " + out + " " + in;
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sort failed");
}
BENCHMARK(BM_GnuSort)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
