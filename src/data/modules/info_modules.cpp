// info_modules.cpp — relation information: `%inf` (each table's counts, record length,
// kind and fields, and the relation's row count), `%dat` (each table's last update),
// `%inv` (the row count only) and `%tst` (every record read and its checksum checked).
#include <ctime>

#include "data/modules/data_modules.h"
#include "data/modules/module_support.h"
#include "data/sort_state.h"
#include "lang/value/system_vars.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// The mode picks the steps in run_info: count skips the table listing, dates prints only a time
// for each table, and test prints the same listing as full and then checks records instead of
// counting rows.
enum class InfoMode { full, dates, count, test };

std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

void show_table(Relation& r, int member, InfoMode mode, bool counts_only) {
  show("Relace ", r.member_name(member));
  TableFile* t = r.table(member);
  if (mode == InfoMode::dates) {
    // A missing table or an unavailable time falls back to 0, so the line then shows the Unix
    // epoch in local time.
    const std::time_t when = t ? os::modification_time(table_host_file(*t)).value_or(0) : 0;
    char stamp[96];
    std::tm tm{};
    localtime_r(&when, &tm);
    std::snprintf(stamp, sizeof stamp, "Poslední aktualizace: %02d.%02d.%02d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
    show(stamp);
    return;
  }
  std::uint32_t count = 0, sorted = 0;
  int code = 1;
  if (t) {
    count = t->count();
    const SortState state = read_sort_state(*t);
    sorted = state.key.empty() ? 0 : state.sorted_prefix;
    // The code is 1 without a sort key, 0 when the sorted prefix covers all records, and 2
    // otherwise. With a key, 100 records and a sorted prefix of 80 give 2; a missing table keeps
    // 0, 0 and 1.
    code = state.key.empty() ? 1 : (state.sorted && sorted >= count ? 0 : 2);
  }
  show(fill_message(213, {std::to_string(count), std::to_string(sorted), std::to_string(code)}));
  if (counts_only) return;
  const bool variable = t && t->variable_length();
  show(fill_message(214, {std::to_string(r.record_length(member))}) + (variable ? "volná délka" : "pevná délka"));
  for (const RelationField& f : r.fields()) {
    if (f.member != member) continue;
    // Positions are stored from 0 and shown from 1. A name longer than 12 characters is not cut,
    // it only shifts the columns after it.
    show("", padded(f.descriptor.name, 12) + " " + std::to_string(f.descriptor.type) + " " +
                 std::to_string(f.descriptor.position + 1) + " " + std::to_string(f.descriptor.size) + " " +
                 std::to_string(f.descriptor.width));
  }
}

// Every record of the first table read (deleted ones too) and its checksum tested; the bad
// ones listed by number.
std::uint32_t test_records(Relation& r) {
  // Numbers run from 1 until read() reports a missing record. A bad checksum can surface in two
  // ways, as a RunError from read() or through checksum_fails(), and either way the record counts
  // once; other errors go on to the caller.
  TableFile* t = r.table(0);
  std::uint32_t bad = 0;
  if (!t) return 0;
  std::vector<std::uint8_t> record(t->record_length());
  for (std::uint32_t n = 1;; ++n) {
    bool fails = false;
    try {
      if (t->read(n, record.data()) == kRecordMissing) break;
      fails = t->checksum_fails(record.data());
    } catch (const RunError& e) {
      if (e.number != kErrChecksum) throw;
      fails = true;
    }
    if (fails) {
      ++bad;
      show(std::to_string(n) + " řádek chybný KS");
    }
  }
  return bad;
}

// An empty first answer ends the module before $exstat is touched. Otherwise $exstat receives the
// number of bad records in test mode and the number of rows in the other modes. The plus mark on
// the relation line cuts each table's listing down to its counts.
void run_info(ModuleCall& call, InfoMode mode) {
  const auto relation_text = ask_first(call, 3, "<úplná specifikace relace>[+]                            + pouze počty řádků");
  if (!relation_text) return;
  const RelationLine relation_line = read_relation_line(call, *relation_text);
  Relation r(relation_line);
  show("Informace z relace ", *relation_text);
  if (mode != InfoMode::count)
    for (int m = 0; m < r.members(); ++m) show_table(r, m, mode, relation_line.marks.plus);
  if (mode == InfoMode::test) {
    lang::set_system_int(lang::sv_exstat, test_records(r));
    return;
  }
  // Rows are counted by stepping through the relation, not taken from the table counts shown
  // above.
  std::uint32_t rows = 0;
  while (r.next()) ++rows;
  lang::set_system_int(lang::sv_exstat, rows);
  show(fill_message(74, {std::to_string(rows)}) + (rows == 0 ? " - prázdná relace" : ""));
}

void inf_module(ModuleCall& call) { run_info(call, InfoMode::full); }
void dat_module(ModuleCall& call) { run_info(call, InfoMode::dates); }
void inv_module(ModuleCall& call) { run_info(call, InfoMode::count); }
void tst_module(ModuleCall& call) { run_info(call, InfoMode::test); }

constexpr ModuleEntry kModules[] = {
    {6, dat_module},
    {9, inf_module},
    {10, inv_module},
    {36, tst_module},
};

}  // namespace

// Until this has run, run_module raises kErrNotAvailable for these four codes, unless another
// family has entered them.
void open_info_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
