// grid_bench.cpp — the grid browser's view over a table of 1 000 000 records: opening it,
// jumping to its end, sorting by a column and filtering by a value, each against a plain
// scan of every record through the table driver in the same run (the floor a view that
// reads the whole table cannot beat). Counters give the records each operation read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/field_values.h"
#include "data/rdf_parser.h"
#include "data/table_file.h"
#include "data/table_vars.h"
#include "data/views/grid_view.h"

namespace {

using namespace telun::data;
using telun::data::views::ColumnCondition;
using telun::data::views::GridView;

constexpr int kRecords = 1'000'000;
constexpr int kPage = 25;  // the rows a screen shows
const char* const kTowns[] = {"Praha", "Brno", "Ostrava", "Plzen", "Liberec", "Olomouc", "Zlin", "Kladno"};

const std::string& table_path() {
  static const std::string path = [] {
    char pattern[] = "/tmp/telun_grid_bench_XXXXXX";
    const std::string p = std::string(::mkdtemp(pattern)) + "/zak.rda";
    const Structure s = parse_rdf("40 3\njmeno 2 2 0 20 32 20 32\nmesto 2 12 0 10 32 10 32\ncastka 4 17 200 4 32 9 32\n$\n");
    // As `_openw` makes a table while tables are shared: with a change map, so stations cache it.
    auto t = TableFile::create(p, s, {.buffer_size = 1 << 20, .network = true, .change_map = true});
    std::vector<std::uint8_t> r(t->record_length(), 0);
    std::uint32_t x = 12345;
    for (int i = 1; i <= kRecords; ++i) {
      x = x * 1103515245u + 12345u;
      set_text(s.field(0), r.data(), t->record_length(), "Zakaznik " + std::to_string(x % 1000003));
      set_text(s.field(1), r.data(), t->record_length(), kTowns[(x >> 8) % 8]);
      set_number(s.field(2), r.data(), t->record_length(), Scaled{std::int64_t(x % 10000000), 2});
      t->append(r.data());
    }
    t->close();
    return p;
  }();
  return path;
}

OpenTable& table() {
  static OpenTable& t = open_table("bench", table_path(), OpenMode::read, "", 0);
  return t;
}

// Reads one screen page of rows from `first`.
void read_page(GridView& v, std::uint32_t first) {
  std::vector<std::uint8_t> rec;
  for (std::uint32_t r = first; r < first + kPage && r < v.row_count(); ++r) v.read_row(r, rec);
}

void report(benchmark::State& state, std::uint64_t records) {
  state.counters["records_read"] = benchmark::Counter(double(records), benchmark::Counter::kAvgIterations);
}

void BM_ScanBaseline(benchmark::State& state) {
  OpenTable& t = table();
  std::vector<std::uint8_t> rec(t.length());
  std::uint64_t read = 0;
  for (auto _ : state) {
    const std::uint32_t n = t.file->count();
    for (std::uint32_t i = 1; i <= n; ++i) read += t.file->read(i, rec.data()) != kRecordMissing;
    benchmark::DoNotOptimize(rec.data());
  }
  report(state, read);
}

void BM_Open(benchmark::State& state) {
  std::uint64_t read = 0;
  for (auto _ : state) {
    GridView v(table(), GridView::default_columns(table().file->structure()), "", false);
    v.rebuild();
    read_page(v, 0);
    read += v.records_read();
  }
  report(state, read);
}

void BM_JumpToEnd(benchmark::State& state) {
  GridView v(table(), GridView::default_columns(table().file->structure()), "", false);
  v.rebuild();
  for (auto _ : state) read_page(v, v.row_count() - kPage);
  report(state, v.records_read());
}

void BM_SortByColumn(benchmark::State& state) {
  std::uint64_t read = 0;
  for (auto _ : state) {
    GridView v(table(), GridView::default_columns(table().file->structure()), "", false);
    v.sort_by(static_cast<int>(state.range(0)), 1);
    v.rebuild();
    read_page(v, 0);
    read += v.records_read();
  }
  report(state, read);
}

void BM_FilterByValue(benchmark::State& state) {
  std::uint64_t read = 0;
  for (auto _ : state) {
    GridView v(table(), GridView::default_columns(table().file->structure()), "", false);
    v.columns()[1].condition = {ColumnCondition::Kind::equal, {"Ostrava"}, false};
    v.rebuild();
    read_page(v, 0);
    read += v.records_read();
  }
  report(state, read);
}

BENCHMARK(BM_ScanBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByColumn)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);  // a number column, a text column
BENCHMARK(BM_FilterByValue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
