// relation_bench.cpp — a selection over 500 000 orders joined to 50 000 customers, read as
// virtual records and written to a new table, against SQLite's CREATE TABLE ... AS SELECT
// with the same JOIN and WHERE over the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "data/modules/module_support.h"
#include "data/modules/relation.h"
#include "data/rdf_parser.h"
#include "data/table_file.h"

namespace {

constexpr int kOrders = 500'000;
constexpr int kCustomers = 50'000;
const char* kCities[] = {"Praha", "Brno", "Kolin", "Plzen", "Most"};

// Ids run from 1 to 55 000 while customers end at 50 000, so about one order in eleven has no
// match: order 7143 gives 50 001 + 1 = 50 002.
int customer_of(int i) { return (i * 7) % (kCustomers + kCustomers / 10) + 1; }  // some missing
// Order 1 gives 37 * 100 + 1 = 3701, that is 37.01; the result stays below 100 000.
int cents_of(int i) { return (i * 37) % 1000 * 100 + i % 100; }
// Since 3 and 5 share no factor, the cities take turns evenly, 10 000 customers each: id 1 gives
// index 3, Plzen, and id 2 gives index 1, Brno.
const char* city_of(int id) { return kCities[(id * 3) % 5]; }

// The first call does all the preparation: it makes the directory, enters it and writes both
// tables. The current directory matters because the relation line names its tables without a path.
const std::string& dir() {
  static const std::string d = [] {
    char pattern[] = "/tmp/telun_bench_XXXXXX";
    std::string made = ::mkdtemp(pattern);
    if (::chdir(made.c_str()) != 0) std::abort();
    using telun::data::TableFile;
    using telun::data::parse_rdf;
    auto o = TableFile::create(made + "/objedn.rda", parse_rdf("11 4\ncislo 4 2 0 4 32 6 32\nzakaznik 4 4 0 4 32 6 32\n"
                                                               "castka 4 6 200 4 32 9 32\nstav 2 8 0 6 32 6 32\n$\n"),
                               {.buffer_size = 1 << 20});
    std::vector<std::uint8_t> r(o->record_length());
    for (int i = 1; i <= kOrders; ++i) {
      std::fill(r.begin(), r.end(), 0);
      const std::int32_t v[3] = {i, customer_of(i), cents_of(i)};
      // The three numbers lie side by side in the record, so one copy fills bytes 2 to 13 and the
      // state follows at byte 14.
      std::memcpy(&r[2], v, 12);
      // Every third order is "storno"; "nova" is blank padded to the same 6 bytes.
      std::memcpy(&r[14], i % 3 ? "nova  " : "storno", 6);
      o->append(r.data());
    }
    o->close();
    auto z = TableFile::create(made + "/zakazn.rda", parse_rdf("13 3\nid 4 2 0 4 32 4 32\njmeno 2 4 0 12 32 12 32\n"
                                                               "mesto 2 10 0 6 32 6 32\n$\n"),
                               {.buffer_size = 1 << 20});
    r.assign(z->record_length(), 0);
    for (int id = 1; id <= kCustomers; ++id) {
      // Blanks first, because the name and the city are copied without padding; the two leading
      // bytes and the id then replace the blanks in front.
      std::fill(r.begin(), r.end(), ' ');
      r[0] = r[1] = 0;
      std::memcpy(&r[2], &id, 4);
      const std::string name = "Zakaznik" + std::to_string(id);
      std::memcpy(&r[6], name.data(), name.size());
      // Has to follow the name copy: from id 10 000 the name is 13 bytes long and reaches byte 18,
      // where the city begins.
      std::memcpy(&r[18], city_of(id), std::strlen(city_of(id)));
      z->append(r.data());
    }
    z->close();
    return made;
  }();
  return d;
}

void BM_JoinSelect_Relation(benchmark::State& state) {
  using namespace telun::data::modules;
  // Builds the tables before the loop, so their creation is not timed.
  dir();
  std::size_t rows = 0;
  for (auto _ : state) {
    Relation r(parse_relation_line("objedn!zakazn(id=zakaznik)"));
    // The counterpart of the SQL condition below: the comma list matches IN, and 500 here is 50000
    // there, because SQLite holds the amount in plain cents.
    RelationSelection where(r, "(mesto = \"Brno\",\"Kolin\" & castka > 500 | stav = \"storno\")");
    const VirtualLayout layout = virtual_layout(r, structure_fields(r, ""));
    TableOutput out(dir() + "/vyber.rda", layout.structure, false);
    while (where.next()) {
      // The output buffer is reused, so it is cleared before each joined record is filled in.
      out.clear_buffer();
      fill_virtual_record(r, layout, out.buffer());
      out.add();
    }
    rows = out.count();
    out.commit();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_JoinSelect_SQLite(benchmark::State& state) {
  const std::string db = dir() + "/data.db";
  // With no fixed iteration count the library may call this function several times while it looks
  // for one. The flag keeps later calls from creating and filling the tables again.
  static bool loaded = false;
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  if (!loaded) {
    // INTEGER PRIMARY KEY makes id the row id itself, so the join can look a customer up without a
    // separate index. The open BEGIN covers the inserts into both tables.
    sqlite3_exec(h, "CREATE TABLE objedn (cislo INTEGER, zakaznik INTEGER, castka INTEGER, stav TEXT);"
                    "CREATE TABLE zakazn (id INTEGER PRIMARY KEY, jmeno TEXT, mesto TEXT);BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO objedn VALUES (?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 1; i <= kOrders; ++i) {
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, customer_of(i));
      sqlite3_bind_int(st, 3, cents_of(i));
      sqlite3_bind_text(st, 4, i % 3 ? "nova" : "storno", -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h, "INSERT INTO zakazn VALUES (?, ?, ?)", -1, &st, nullptr);
    for (int id = 1; id <= kCustomers; ++id) {
      const std::string name = "Zakaznik" + std::to_string(id);
      sqlite3_bind_int(st, 1, id);
      // SQLite must copy this text, since the string ends with each pass; the literals bound as
      // SQLITE_STATIC live on.
      sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, city_of(id), -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT;", nullptr, nullptr, nullptr);
    loaded = true;
  }
  for (auto _ : state) {
    // The DROP runs in the same call, so it is timed together with the selection.
    sqlite3_exec(h,
                 "DROP TABLE IF EXISTS vyber;"
                 "CREATE TABLE vyber AS SELECT o.*, z.* FROM objedn o JOIN zakazn z ON z.id = o.zakaznik "
                 "WHERE (z.mesto IN ('Brno', 'Kolin') AND o.castka > 50000) OR o.stav = 'storno';",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_close(h);
}

BENCHMARK(BM_JoinSelect_Relation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinSelect_SQLite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
