// dbase_bench.cpp — reading a 1 000 000-record ".dbf" from first to last record, every
// field's text: our dBase driver against Python's dbfread in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dbase_header.h"
#include "data/dbase_table.h"
#include "platform/os/files.h"

namespace {

// Compares reading every field of a large generated dBase table through DbfTable with a Python
// process doing the same through dbfread. table_path() builds the table on first use, before
// either timed loop, inside the temporary folder from dir(). main() removes that folder at the
// end.
constexpr int kRecords = 1'000'000;

const std::string& dir() {
  static const std::string d = [] {
    // A writable array, because mkdtemp() replaces the X characters in place.
    char pattern[] = "/tmp/telun_dbase_bench_XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  return d;
}

// Written byte for byte: the fixture, not what is measured.
const std::string& table_path() {
  static const std::string path = [] {
    telun::data::DbfHeader h;
    h.year = 126;
    // Offsets start at 1, after the deletion byte, and add up the widths: 1 + 20 = 21, + 10 = 31,
    // + 8 = 39.
    h.fields = {{"JMENO", 'C', 20, 0, 1}, {"CENA", 'N', 10, 2, 21}, {"DATUM", 'D', 8, 0, 31}, {"OK", 'L', 1, 0, 39}};
    h.header_length = 32 + 32 * 4 + 1;
    h.record_length = 40;
    h.record_count = kRecords;
    const auto head = telun::data::encode_dbf_header(h);
    std::string bytes(head.begin(), head.end());
    bytes.reserve(bytes.size() + std::size_t(kRecords) * 40 + 1);
    // 40 bytes of record and the terminating zero of snprintf(), which is not appended.
    char record[41];
    for (int i = 1; i <= kRecords; ++i) {
      // Widths must match the header: 1 + 20 + 10 + 8 + 1 = 40. Record 1 gets "name 1", 0.01,
      // 20010202 and T; days stop at 28, so every date exists.
      std::snprintf(record, sizeof record, " %-20.20s%10.2f%04d%02d%02d%c", ("name " + std::to_string(i)).c_str(),
                    i / 100.0, 2000 + i % 25, 1 + i % 12, 1 + i % 28, i % 2 ? 'T' : 'F');
      bytes.append(record, 40);
    }
    bytes += '\x1A';
    const std::string p = dir() + "/big.dbf";
    telun::os::write_file(p, bytes);
    return p;
  }();
  return path;
}

void BM_ReadSeq_Dbf(benchmark::State& state) {
  const std::string path = table_path();
  for (auto _ : state) {
    auto t = telun::data::TableFile::open(path);
    // The cast is unchecked and relies on open() giving a DbfTable for this file.
    auto& d = static_cast<telun::data::DbfTable&>(*t);
    std::vector<std::uint8_t> r(t->record_length());
    const int fields = t->structure().field_count() - 1;  // without the deletion byte
    std::size_t sum = 0;
    for (std::uint32_t n = 1; n <= t->count(); ++n) {
      t->read(n, r.data());
      for (int f = 0; f < fields; ++f) sum += d.text(r.data(), f).size();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ReadSeq_Dbfread(benchmark::State& state) {
  const std::string command = "/usr/bin/python3 -c \"from dbfread import DBF\nn = 0\nfor r in DBF('" + table_path() +
                              "'):\n    n += len(r)\nprint(n)\" > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("python3-dbfread is not installed");
}

}  // namespace

// Wall time, since a child process's work does not appear in this process's CPU time.
BENCHMARK(BM_ReadSeq_Dbf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSeq_Dbfread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Written out so that the folder can be removed after the runs.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir());
  return 0;
}
