// table_info.cpp — prints what a table holds and checks its records.
#include "data/table_info.h"

#include <vector>

#include "data/dbase_table.h"
#include "data/index_maintenance.h"
#include "data/structure_loader.h"
#include "data/table_file.h"
#include "data/table_settings.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Opens a table, prints the header its kind has, its fields and its record count, then reads the
// records in turn to test their checksums and finally checks the container indexes. Bad records
// and indexes are counted rather than ending the run, and one is enough for exit code 1. A
// run-time error outside the record loop ends the report with the same code. The report goes to
// `out`, errors about the table or its records to `err`.
void print_header(const TableHeader& h, std::FILE* out) {
  std::fprintf(out, "data start: %u\n", h.data_start);
  std::fprintf(out, "record length: %u\n", h.record_length);
  std::fprintf(out, "structure: offset %u, size %u\n", h.structure_offset, h.structure_size);
  std::fprintf(out, "record count: %u\n", h.record_count);
  std::fprintf(out, "current record: %u\n", h.current_record);
  std::fprintf(out, "directory: %u levels, entry shift %u, root %u\n", h.directory_levels, h.entry_shift,
               h.past_trailer);
  std::fprintf(out, "table checksum: %u\n", h.table_checksum);
  std::fprintf(out, "flags: 0x%04X (scrambling %d, code page %d%s%s)\n", h.flags, int(h.scramble_mode()),
               h.code_page(), h.has_change_map() ? ", change map" : "",
               (h.flags & tf::kSorted) ? ", sorted" : "");
  std::fprintf(out, "sorted prefix: %u\n", h.sorted_prefix);
  std::fprintf(out, "created: %u, written: %u\n", h.created, h.written);
  std::fprintf(out, "last record identifier: %u\n", h.last_identifier);
  // has_change_map() needs both flag bits set; with just one of them the map fields are left out.
  if (h.has_change_map())
    std::fprintf(out, "change map: offset %u, %u counters, granularity %u\n", h.change_map_offset,
                 h.change_map_counters, h.change_map_granularity);
}

void print_dbase_header(const DbfTable& t, std::FILE* out) {
  const DbfHeader& h = t.dbf_header();
  std::fprintf(out, "dBase file: %s (version byte 0x%02X)\n", dbf_kind_text(h.version).c_str(), h.version);
  // Years since 1900; some writers keep only two digits, which before 80 are this century's.
  std::fprintf(out, "last update: %d-%02d-%02d\n", (h.year < 80 ? 2000 : 1900) + h.year, h.month, h.day);
  std::fprintf(out, "record count: %u\n", h.record_count);
  std::fprintf(out, "header length: %u\n", h.header_length);
  std::fprintf(out, "record length: %u\n", h.record_length);
  std::fprintf(out, "language driver: 0x%02X (code page %d)\n", h.language_driver, dbf_code_page(h.language_driver));
  // Kind 0 means no memo file, so the line is left out; a kind without a path is printed as
  // "(none)".
  if (const int kind = dbf_memo_kind(h))
    std::fprintf(out, "memo kind %d: %s\n", kind, t.memo_path().empty() ? "(none)" : t.memo_path().c_str());
  std::fprintf(out, "dbase fields: %zu\n", h.fields.size());
  for (const DbfField& f : h.fields)
    std::fprintf(out, "  %-11s %c  offset %5u  length %3d  decimals %d\n", f.name.c_str(), f.letter, f.offset, f.length,
                 f.decimals);
}

void print_structure(const Structure& s, std::FILE* out) {
  std::fprintf(out, "fields: %d\n", s.field_count());
  for (int i = 0; i < s.field_count(); ++i) {
    const Field f = s.field(i);
    // Positions are stored from 0 and shown from 1, so a field at the start of the record prints
    // as position 1.
    std::fprintf(out, "  %-12s type %2d/%d  position %5d  size %4d  decimals %d\n", f.name.c_str(), f.type,
                 f.subtype, f.position + 1, f.size, f.decimals);
  }
}

// Tries the file on its own first, which is enough when it describes itself. Error 44 is taken to
// mean that a structure is needed, and the file is opened again with one loaded by name; other
// errors go on to the caller.
std::unique_ptr<TableFile> open_for_info(const std::string& path) {
  try {
    return TableFile::open(path);
  } catch (const RunError& e) {
    if (e.number != 44) throw;
  }
  // A headerless file needs the structure of its name, which may be an ".xdf" on the search path.
  std::vector<std::string> search_dirs;
  // The configured directories are in the internal encoding and need both conversions before the
  // loader can use them as host paths.
  for (const std::string& dir : shell::search_directories()) search_dirs.push_back(os::host_path(os::internal_to_utf8(dir)));
  const LoadedStructure loaded = load_structure(path, search_dirs);
  return TableFile::open(path, &loaded.structure);
}

}  // namespace

int print_table_info(const std::string& host_path, std::FILE* out, std::FILE* err) {
  try {
    auto table = open_for_info(host_path);
    // The kind decides what can be printed: a headerless file has no header fields to show, and
    // the cast to DbfTable holds only because kind() is tested first.
    if (table->headerless()) std::fprintf(out, "headerless file, record length %u\n", table->record_length());
    else if (table->kind() == TableKind::dbase) print_dbase_header(static_cast<const DbfTable&>(*table), out);
    else print_header(table->header(), out);
    print_structure(table->structure(), out);
    const std::uint32_t n = table->count();
    std::fprintf(out, "records: %u\n", n);
    // The setting is shared by the whole process, so its value is kept here and put back after the
    // loop. While it is off, the loop makes its own check with checksum_fails().
    const bool check = settings().check_records;
    settings().check_records = false;
    int bad = 0;
    std::vector<std::uint8_t> record(table->record_length());
    for (std::uint32_t i = 1; i <= n; ++i) {
      // Caught for each record, so that one unreadable record is reported and counted while the
      // scan goes on to the next.
      try {
        // The read must come first, as it fills the buffer that is checked. Deleted records are
        // checked like live ones; a missing one is passed over without counting as bad.
        if (table->read(i, record.data()) != kRecordMissing && table->checksum_fails(record.data())) {
          std::fprintf(err, "run-time error 339: %s: record %u: checksum does not match its contents\n",
                       host_path.c_str(), i);
          ++bad;
        }
      } catch (const RunError& e) {
        std::fprintf(err, "run-time error %d: %s: record %u\n", e.number, host_path.c_str(), i);
        ++bad;
      }
    }
    settings().check_records = check;
    for (const IndexReport& r : check_container_indexes(*table)) {
      std::fprintf(out, "index %s: key length %u, %u entries, %s\n", r.path.c_str(), r.key_length, r.entries,
                   index_state_text(r.state));
      // An index in any state but whole makes the exit code 1, even when all the records are good.
      if (r.state != IndexState::whole) ++bad;
    }
    table->close();
    return bad ? 1 : 0;
  } catch (const RunError& e) {
    // Errors raised without a detail are shown with the file's path, so the line still tells which
    // table failed.
    std::fprintf(err, "run-time error %d: %s\n", e.number, e.detail.empty() ? host_path.c_str() : e.detail.c_str());
    return 1;
  }
}

}  // namespace telun::data
