// table_bench.cpp — appending and reading 1 000 000 fixed-length records of 100 bytes: our
// tables against SQLite (one transaction) and against one pwrite/pread per record.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/rdf_parser.h"
#include "data/table_file.h"

namespace {

// Times writing and reading the same fixed-length records in three ways: through the table code,
// with plain system calls and through SQLite. Each append benchmark leaves a file in the shared
// temporary folder, and the sequential and random readers of the same kind open that file. The
// registrations at the end therefore put the appends first, and running a reader without its
// append leaves it no data. fill produces the contents for each writer, and random_numbers gives
// the random readers one common list.
constexpr int kRecords = 1'000'000;
constexpr int kRandomReads = 200'000;
constexpr int kLength = 100;

const std::string& dir() {
  static const std::string d = [] {
    char pattern[] = "/tmp/telun_bench_XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  return d;
}

const std::vector<std::uint32_t>& random_numbers() {
  static const std::vector<std::uint32_t> v = [] {
    std::mt19937 rng(7);
    std::vector<std::uint32_t> n(kRandomReads);
    // The numbers run from 1 to 1 000 000, as the table and the SQLite ids count from 1, and may
    // repeat. The fixed seed makes each run read the same records.
    for (auto& x : n) x = 1 + rng() % kRecords;
    return n;
  }();
  return v;
}

// Byte k holds the low eight bits of i + k, so for i = 300 byte 7 is 307 - 256 = 51. The first two
// bytes are then cleared, since a table record begins with its status word.
void fill(std::uint8_t* r, int i) {
  for (int k = 0; k < kLength; ++k) r[k] = std::uint8_t(i + k);
  r[0] = 0;
  r[1] = 0;
}

// ---- our tables ----
void BM_Append_Table(benchmark::State& state) {
  const auto s = telun::data::parse_rdf("50 2\nname 2 1 0 40 32 40 13\nnum 4 21 0 4 32 9 32\n$\n");
  for (auto _ : state) {
    // Each iteration creates the table anew, and the close below is timed as well, so whatever is
    // left to write by then counts towards the cost.
    auto t = telun::data::TableFile::create(dir() + "/t.rda", s, {.buffer_size = 1 << 20});
    std::uint8_t r[kLength];
    for (int i = 1; i <= kRecords; ++i) {
      fill(r, i);
      t->append(r);
    }
    t->close();
  }
}

void BM_ReadSeq_Table(benchmark::State& state) {
  for (auto _ : state) {
    auto t = telun::data::TableFile::open(dir() + "/t.rda");
    std::uint8_t r[kLength];
    long sum = 0;
    for (std::uint32_t i = 1; i <= std::uint32_t(kRecords); ++i) sum += t->read(i, r) + r[7];
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ReadRandom_Table(benchmark::State& state) {
  for (auto _ : state) {
    auto t = telun::data::TableFile::open(dir() + "/t.rda");
    std::uint8_t r[kLength];
    long sum = 0;
    for (std::uint32_t n : random_numbers()) sum += t->read(n, r) + r[7];
    benchmark::DoNotOptimize(sum);
  }
}

// ---- one system call per record ----
void BM_Append_Pwrite(benchmark::State& state) {
  for (auto _ : state) {
    // O_TRUNC empties the file, so a repeated run starts from nothing, as the other two append
    // benchmarks do.
    const int fd = ::open((dir() + "/raw.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    std::uint8_t r[kLength];
    for (int i = 0; i < kRecords; ++i) {
      // The loop counts from 0 here because i gives the file position; i + 1 keeps the contents
      // equal to those of the other writers.
      fill(r, i + 1);
      // The file has no header, so record i starts at i * 100, the last at 99 999 900. A partial
      // write counts as a failure just like -1.
      if (::pwrite(fd, r, kLength, off_t(i) * kLength) != kLength) state.SkipWithError("pwrite");
    }
    ::close(fd);
  }
}

void BM_ReadSeq_Pread(benchmark::State& state) {
  for (auto _ : state) {
    const int fd = ::open((dir() + "/raw.dat").c_str(), O_RDONLY);
    std::uint8_t r[kLength];
    long sum = 0;
    for (int i = 0; i < kRecords; ++i) sum += ::pread(fd, r, kLength, off_t(i) * kLength) + r[7];
    benchmark::DoNotOptimize(sum);
    ::close(fd);
  }
}

void BM_ReadRandom_Pread(benchmark::State& state) {
  for (auto _ : state) {
    const int fd = ::open((dir() + "/raw.dat").c_str(), O_RDONLY);
    std::uint8_t r[kLength];
    long sum = 0;
    // Numbers count from 1 and positions from 0: record 1 is at offset 0, record 201 at 20 000.
    for (std::uint32_t n : random_numbers()) sum += ::pread(fd, r, kLength, off_t(n - 1) * kLength) + r[7];
    benchmark::DoNotOptimize(sum);
    ::close(fd);
  }
}

// ---- SQLite, one transaction, no sync (as neither of the others syncs) ----
sqlite3* open_db(bool fresh) {
  const std::string path = dir() + "/t.sqlite";
  // An existing file would still hold table t and make CREATE TABLE fail. Removing a file that is
  // not there is no error.
  if (fresh) std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  return db;
}

void BM_Append_Sqlite(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = open_db(true);
    // An INTEGER PRIMARY KEY is the rowid itself. Inserts that leave it out number the rows 1, 2,
    // 3 and on in a new table, so ids equal the record numbers the readers ask for.
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(data) VALUES(?)", -1, &st, nullptr);
    std::uint8_t r[kLength];
    for (int i = 1; i <= kRecords; ++i) {
      fill(r, i);
      // SQLite keeps just the pointer, so r must stay unchanged until the step is done; fill
      // overwrites it only after the reset.
      sqlite3_bind_blob(st, 1, r, kLength, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}

void BM_ReadSeq_Sqlite(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = open_db(false);
    sqlite3_stmt* st = nullptr;
    // The rows are stored in id order, so this is a plain walk through the table with no sorting.
    sqlite3_prepare_v2(db, "SELECT data FROM t ORDER BY id", -1, &st, nullptr);
    long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0))[7];
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

void BM_ReadRandom_Sqlite(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = open_db(false);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM t WHERE id=?", -1, &st, nullptr);
    long sum = 0;
    for (std::uint32_t n : random_numbers()) {
      sqlite3_bind_int64(st, 1, n);
      // The blob pointer is valid only until the statement is stepped or reset, so the byte is
      // taken before the reset.
      if (sqlite3_step(st) == SQLITE_ROW) sum += static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0))[7];
      sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

}  // namespace

// Benchmarks run in the order of registration, so the appends must stay ahead of the reads. Real
// time is reported because CPU time would leave out waiting for the disk.
BENCHMARK(BM_Append_Table)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Append_Sqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Append_Pwrite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSeq_Table)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSeq_Sqlite)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSeq_Pread)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRandom_Table)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRandom_Sqlite)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRandom_Pread)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir());
  return 0;
}
