// sort_bench.cpp — a table of 1 000 000 records kept in key order, searched by key and
// scanned over a key range, against SQLite with an index on the same key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/attached_index.h"
#include "data/field_types.h"
#include "data/rdf_parser.h"
#include "data/sort_state.h"
#include "data/table_file.h"

namespace {

// Compares finding records by a 32-bit key in a sorted table, through an attached index and in
// SQLite. sorted_table and sqlite_table build their files on the first call and afterwards just
// open them, so a benchmark can run alone or in any order. The benchmarks take their keys from the
// same probes() list, and one timed iteration works through the list, or its first tenth for range
// scans. The reported times are therefore for thousands of searches, not for one.
constexpr int kRecords = 1'000'000;
constexpr int kProbes = 20'000;
constexpr int kRange = 100;
constexpr int kLength = 20;  // status word, a 32-bit key at word 1, payload, checksum

// The same key description serves the stored sort key, the searches and the attached index. It has
// to point at the place where the records and probes get their key, byte 2, which is word 1.
const telun::data::SortKey kKey = {
    telun::data::KeyPart{1, std::uint8_t(telun::data::kNumber | (telun::data::kModeNarrow << 5)), 1, 4, 0}};

const std::string& dir() {
  static const std::string d = [] {
    char pattern[] = "/tmp/telun_sort_bench_XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  return d;
}

// Keys rise with the record number and never repeat: record 10 holds 30, and the last holds 3 000
// 000, well within 32 bits.
std::int32_t key_of(int i) { return i * 3; }

const std::vector<std::int32_t>& probes() {
  static const std::vector<std::int32_t> v = [] {
    // The fixed seed gives the same probes in each run, so results can be compared between runs.
    std::mt19937 rng(11);
    std::vector<std::int32_t> p(kProbes);
    // Record numbers run from 1 to 999 900. Each key therefore exists, and a range of 100 records
    // from the highest one ends at 999 999, still inside the table.
    for (auto& x : p) x = key_of(1 + int(rng() % (kRecords - kRange)));
    return p;
  }();
  return v;
}

// The records are appended with rising keys, so they already lie in key order and no sort is run;
// store_sort_key then records the key for them. A change to key_of that broke the rising order
// would break the searches. The caller gets a newly opened table each time.
std::unique_ptr<telun::data::TableFile> sorted_table() {
  static bool made = false;
  const std::string path = dir() + "/s.rda";
  if (!made) {
    auto t = telun::data::TableFile::create(path, telun::data::parse_rdf("10 2\nk 4 2 0 4 32 9 32\n$\n"),
                                            {.buffer_size = 1 << 20});
    std::uint8_t r[kLength] = {};
    for (int i = 1; i <= kRecords; ++i) {
      const std::int32_t k = key_of(i);
      std::memcpy(r + 2, &k, 4);
      t->append(r);
    }
    t->close();
    auto again = telun::data::TableFile::open(path);
    telun::data::store_sort_key(*again, kKey, kRecords);
    again->close();
    made = true;
  }
  return telun::data::TableFile::open(path);
}

// The caller owns the returned connection and must close it. The synchronous setting belongs to a
// connection and is not kept in the file, so it is set at each opening, not just when the table is
// made.
sqlite3* sqlite_table() {
  static bool made = false;
  const std::string path = dir() + "/s.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  if (!made) {
    sqlite3_exec(db, "CREATE TABLE t(k INTEGER, data BLOB); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &st, nullptr);
    std::uint8_t r[kLength] = {};
    for (int i = 1; i <= kRecords; ++i) {
      sqlite3_bind_int64(st, 1, key_of(i));
      // SQLITE_STATIC makes no copy; that holds because r outlives the statement and is not
      // changed in the loop.
      sqlite3_bind_blob(st, 2, r, kLength, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Creating the index after the rows are in builds it in one go instead of updating it at each
    // insert.
    sqlite3_exec(db, "COMMIT; CREATE INDEX tk ON t(k)", nullptr, nullptr, nullptr);
    made = true;
  }
  return db;
}

void BM_KeySearch_Table(benchmark::State& state) {
  auto t = sorted_table();
  std::uint8_t probe[kLength] = {};
  std::uint64_t reads = 0, searches = 0;
  for (auto _ : state) {
    for (std::int32_t k : probes()) {
      std::memcpy(probe + 2, &k, 4);
      const auto s = telun::data::search_table(*t, probe, kKey);
      benchmark::DoNotOptimize(s.found);
      reads += s.reads;
      ++searches;
    }
  }
  // Both totals run over the iterations, so their quotient is the average number of reads for one
  // search.
  state.counters["reads_per_search"] = double(reads) / double(searches);
}
BENCHMARK(BM_KeySearch_Table)->Unit(benchmark::kMillisecond);

void BM_KeySearch_SQLite(benchmark::State& state) {
  sqlite3* db = sqlite_table();
  sqlite3_stmt* st = nullptr;
  // An index entry also carries the rowid, so SQLite can answer from the index without visiting
  // the row.
  sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE k=? LIMIT 1", -1, &st, nullptr);
  for (auto _ : state) {
    for (std::int32_t k : probes()) {
      sqlite3_bind_int64(st, 1, k);
      if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_KeySearch_SQLite)->Unit(benchmark::kMillisecond);

// The records of a key range: the first found by key, the rest read on in order.
void BM_RangeScan_Table(benchmark::State& state) {
  auto t = sorted_table();
  std::uint8_t probe[kLength] = {}, r[kLength];
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i = 0; i < kProbes / 10; ++i) {
      const std::int32_t k = probes()[std::size_t(i)];
      std::memcpy(probe + 2, &k, 4);
      const auto s = telun::data::search_table(*t, probe, kKey);
      // A search that finds nothing gives 0 and the loop is skipped. For found = 10 it reads
      // records 10 to 109, whose keys are 30 to 327.
      for (std::uint32_t n = s.found; n && n < s.found + kRange; ++n) {
        t->read(n, r);
        std::int32_t v;
        std::memcpy(&v, r + 2, 4);
        sum += v;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RangeScan_Table)->Unit(benchmark::kMillisecond);

void BM_RangeScan_SQLite(benchmark::State& state) {
  sqlite3* db = sqlite_table();
  sqlite3_stmt* st = nullptr;
  // The index does not hold data, so asking for it makes SQLite fetch the row too, as the table
  // benchmark reads whole records.
  sqlite3_prepare_v2(db, "SELECT k, data FROM t WHERE k >= ? ORDER BY k LIMIT ?", -1, &st, nullptr);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i = 0; i < kProbes / 10; ++i) {
      sqlite3_bind_int64(st, 1, probes()[std::size_t(i)]);
      sqlite3_bind_int(st, 2, kRange);
      while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0);
      sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_RangeScan_SQLite)->Unit(benchmark::kMillisecond);

// The same keys in a table kept in no order, found through an attached index.
void BM_IndexedLookup_Table(benchmark::State& state) {
  const std::string path = dir() + "/u.rda", index_path = dir() + "/u.i01";
  {
    auto t = telun::data::TableFile::create(path, telun::data::parse_rdf("10 2\nk 4 2 0 4 32 9 32\n$\n"),
                                            {.buffer_size = 1 << 20});
    std::uint8_t r[kLength] = {};
    for (int i = 1; i <= kRecords; ++i) {
      // 7919 shares no factor with 1 000 000, so each key occurs exactly once, in scattered order:
      // record 1 gets 23 760 and the last record gets 3. The product reaches about 7.9 billion,
      // hence the 64-bit type.
      const std::int32_t k = key_of(int((std::int64_t(i) * 7919) % kRecords) + 1);
      std::memcpy(r + 2, &k, 4);
      t->append(r);
    }
    t->close();
    auto again = telun::data::TableFile::open(path);
    telun::data::AttachedIndex::create(*again, index_path, kKey);
    again->close();
  }
  auto index = telun::data::AttachedIndex::open(index_path);
  std::uint8_t probe[kLength] = {};
  std::uint64_t reads = 0, lookups = 0;
  for (auto _ : state) {
    for (std::int32_t k : probes()) {
      std::memcpy(probe + 2, &k, 4);
      std::uint32_t n = 0;
      benchmark::DoNotOptimize(index->find(probe, kLength, &n));
      reads += n;
      ++lookups;
    }
  }
  state.counters["reads_per_lookup"] = double(reads) / double(lookups);
}
BENCHMARK(BM_IndexedLookup_Table)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
