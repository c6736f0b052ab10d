// csv_module.cpp — `%csv`: a relation written as CSV text with a header line of field names,
// and CSV text read into a table by the names of its header line.
#include <cstdio>
#include <cstring>

#include "data/field_types.h"
#include "data/field_values.h"
#include "data/structure_loader.h"
#include "data/modules/csv_text.h"
#include "data/modules/data_modules.h"
#include "data/modules/module_runner.h"
#include "data/modules/module_tables.h"
#include "lang/value/system_vars.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// Moves records between a table and a CSV file, in the direction the first answer selects. Export
// gathers lines in a buffer, writes them to a temporary file and renames it once everything is
// written. Import matches the header names to fields, converts all lines into one block of raw
// records in memory, and appends them only when the whole text has been accepted. Both directions
// carry the same kinds of field and convert between the internal encoding and UTF-8. Both report
// the row count and success through system variables.
std::string csv_path(std::string_view name) {
  std::string n(trim_blanks(name));
  const std::size_t slash = n.find_last_of("\\/:");
  // Only a dot after the last separator counts as an extension: `out.d/list` becomes
  // `out.d/list.csv`, while `list.txt` stays as it is.
  if (n.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) n += ".csv";
  return os::host_path(os::internal_to_utf8(n));
}

// The fields a CSV line carries: the user fields that hold a value.
bool carried(const Field& f) {
  // The last test relies on the numeric order of the type codes: `kLongText` and those above it
  // are left out.
  return !f.name.empty() && f.type != kComputed && field_bytes(f) > 0 && f.type < kLongText;
}

// ---- export ----

void export_csv(InputRelation& input, const std::string& path, char separator) {
  const Structure& s = input.structure();
  std::vector<int> fields;
  std::vector<std::string> names;
  for (int i = 0; i < s.user_field_count(); ++i) {
    const Field f = s.field(i);
    if (!carried(f)) continue;
    fields.push_back(i);
    names.push_back(os::internal_to_utf8(f.name));
  }
  // The temporary file lies beside the target, so an earlier CSV file stays untouched until the
  // rename.
  const std::string temp = path + ".~csv";
  os::File out;
  if (!out.open(temp, os::OpenMode::create)) raise_error(kErrCannotWrite, path);
  std::string buffer = csv_line(names, separator);
  bool written = true;
  const std::uint64_t rows = input.for_each([&](std::uint32_t, const std::uint8_t* r, std::uint32_t length) {
    std::vector<std::string> values;
    for (const int i : fields) values.push_back(os::internal_to_utf8(field_text(s.field(i), r, length)));
    buffer += csv_line(values, separator);
    // The buffer is flushed once it exceeds 1 MiB, which keeps memory bounded for large tables.
    if (buffer.size() > (1 << 20)) {
      // After one failed append no more are tried; the loop still runs to its end and the error is
      // raised below.
      written = written && out.append(buffer.data(), buffer.size());
      buffer.clear();
    }
  });
  written = written && out.append(buffer.data(), buffer.size()) && out.sync();
  out.close();
  // A selection that matches nothing leaves no new file and the success variable false. An empty
  // table without a selection still gives a file with just the header line.
  if (rows == 0 && input.has_condition()) {
    os::remove_file(temp);
    show_message(61);  // "Prázdná relace"
    return;
  }
  if (!written || !os::rename_file(temp, path)) {
    os::remove_file(temp);
    raise_error(kErrCannotWrite, path);
  }
  lang::set_system_int(lang::sv_exstat, std::int64_t(rows));
  lang::set_system_logical(lang::sv_nul, true);
}

// ---- import ----

// A number as digits with a sign and one decimal point or comma; nothing else.
std::optional<Scaled> parse_number(std::string_view t) {
  // Gathers the digits into one integer and counts those after the point: `-12,50` gives value
  // -1250 with 2 decimals. Blank text is zero, but a sign or a point without digits is refused.
  t = trim_blanks(t);
  if (t.empty()) return Scaled{0, 0};
  Scaled v;
  bool negative = false, point = false, digits = false;
  std::size_t i = 0;
  if (t[0] == '-' || t[0] == '+') negative = t[i++] == '-';
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      // Tested before multiplying, with room for the largest digit, so neither the product nor the
      // sum can overflow.
      if (v.value > (INT64_MAX - 9) / 10) return std::nullopt;
      v.value = v.value * 10 + (c - '0');
      digits = true;
      if (point) ++v.decimals;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  if (negative) v.value = -v.value;
  return v;
}

struct DateParts {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// d.m.yyyy or yyyy-mm-dd, then optionally hh:mm[:ss].
std::optional<DateParts> parse_date(std::string_view t) {
  const std::string s(trim_blanks(t));
  DateParts d;
  char tail[32] = {};
  int n = 0;
  // `%n` stores how many characters the date took, which is where the time begins. If the first
  // pattern fails part way, the second assigns all three parts again.
  if (std::sscanf(s.c_str(), "%d.%d.%d%n", &d.day, &d.month, &d.year, &n) == 3 ||
      std::sscanf(s.c_str(), "%d-%d-%d%n", &d.year, &d.month, &d.day, &n) == 3) {
    std::string rest = s.substr(std::size_t(n));
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == 'T')) rest.erase(0, 1);
    // A time needs at least hours and minutes; missing seconds stay 0.
    if (!rest.empty() && std::sscanf(rest.c_str(), "%d:%d:%d", &d.hour, &d.minute, &d.second) < 2) return std::nullopt;
    (void)tail;
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.year < 1830 || d.year > 9999) return std::nullopt;
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59) return std::nullopt;
    return d;
  }
  return std::nullopt;
}

// Stores one CSV value; false when it does not fit the field or is not of its kind.
bool store_value(const Field& f, std::uint8_t* r, std::uint32_t length, std::string_view utf8) {
  if (is_text_type(f.type)) {
    std::string text = os::utf8_to_internal(utf8);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The size is compared after the conversion, since a letter may take more bytes in UTF-8 than
    // in the internal encoding.
    if (text.size() > std::size_t(f.size)) return false;
    return set_text(f, r, length, text);
  }
  if (trim_blanks(utf8).empty()) return true;  // the record starts cleared
  if (f.type == kDate || f.type == kDate14 || f.type == kDateTime) {
    const auto d = parse_date(utf8);
    if (!d) return false;
    if (f.type == kDateTime) {
      // Three 16-bit values: the year, the hours since the year began with each month taken as 31
      // days (744 hours), and tenths of a second within the hour. 5.3.2024 14:30:15 gives 2024,
      // 1488 + 96 + 14 = 1598, and 18000 + 150 = 18150.
      std::uint8_t* p = r + f.byte_offset();
      put16(p, std::uint32_t(d->year));
      put16(p + 2, std::uint32_t((d->month - 1) * 744 + (d->day - 1) * 24 + d->hour));
      put16(p + 4, std::uint32_t(d->minute * 600 + d->second * 10));
      return true;
    }
    // A day number in which months have 31 days and years 372, starting with 0 for 1.1.1830.
    // 5.3.2024 gives 194 * 372 + 62 + 4 = 72234. A time given with the date is dropped.
    return set_number(f, r, length, Scaled{std::int64_t(d->year - 1830) * 372 + (d->month - 1) * 31 + d->day - 1, 0});
  }
  if (f.type == kPeriod || f.type == kPeriod15) {
    int month = 0, year = 0;
    const std::string s(trim_blanks(utf8));
    // Periods are written month/year and stored as months since January 1840: `3/2024` gives 184 *
    // 12 + 2 = 2210.
    if (std::sscanf(s.c_str(), "%d/%d", &month, &year) != 2 || month < 1 || month > 12 || year < 1840) return false;
    return set_number(f, r, length, Scaled{std::int64_t(year - 1840) * 12 + month - 1, 0});
  }
  const auto v = parse_number(utf8);
  return v && set_number(f, r, length, *v);
}

void import_csv(const std::string& table_name, const std::string& path, char separator) {
  std::string text;
  if (!os::file_exists(path) || !os::read_file(path, text)) raise_error(kErrFileUnreadable, path);
  const std::string table_host = table_path(table_name);
  // Every line is converted first: a value that does not fit stops the import before the
  // table is touched.
  std::unique_ptr<TableFile> table;
  Structure s;
  if (os::file_exists(table_host)) {
    table = open_table_file(table_host, OpenMode::read_write);
    s = table->structure();
  } else {
    // With no table file yet, the structure is loaded from its definition, so the lines can be
    // checked before any table is opened.
    s = load_structure(table_host, table_search_dirs()).structure;
  }
  const std::uint32_t length = table ? table->record_length() : s.record_bytes();
  CsvReader reader(text, separator);
  const auto header = reader.next();
  // No header means either an empty text or a quote left open in it; `ok()` tells them apart.
  if (!header) raise_error(reader.ok() ? kErrBadArguments : kErrFileUnreadable, path);
  std::vector<int> columns;
  for (const std::string& name : *header) {
    const std::string internal = os::utf8_to_internal(name);
    int f = find_field_folded(s, internal);
    // -1 marks a column to pass over. An unknown heading is shown but does not stop the import; a
    // blank one is passed over silently.
    if (f >= 0 && (f >= s.user_field_count() || !carried(s.field(f)))) f = -1;
    if (f < 0 && !trim_blanks(name).empty()) show_missing_field(internal);
    columns.push_back(f);
  }
  std::vector<std::uint8_t> records;
  std::uint64_t rows = 0;
  while (auto fields = reader.next()) {
    // A line may have fewer values than the header, leaving the remaining fields cleared, but not
    // more, since those would have no column.
    if (fields->size() > columns.size())
      raise_error(kErrBadArguments, path + ": " + std::to_string(reader.line()));
    // Kept as an offset, not a pointer, because the resize may move the buffer.
    const std::size_t at = records.size();
    records.resize(at + length, 0);
    for (std::size_t c = 0; c < fields->size(); ++c) {
      if (columns[c] < 0) continue;
      const Field f = s.field(columns[c]);
      if (!store_value(f, records.data() + at, length, (*fields)[c]))
        raise_error(kErrDoesNotFit, path + ": " + std::to_string(reader.line()) + ": " + os::internal_to_utf8(f.name));
    }
    ++rows;
  }
  // The reader returns nothing both at the end and at an unclosed quote, so the loop's end alone
  // does not prove that the text was read in full.
  if (!reader.ok()) raise_error(kErrFileUnreadable, path + ": " + std::to_string(reader.line()));
  if (!table) table = open_table_file(table_host, OpenMode::read_write);
  // The records lie back to back at the length worked out earlier; a table with another record
  // length would read them at the wrong places.
  if (table->record_length() != length) raise_error(kErrRecordLength, table_host);
  for (std::uint64_t i = 0; i < rows; ++i) table->append(records.data() + i * length);
  table->close();
  lang::set_system_int(lang::sv_exstat, std::int64_t(rows));
  lang::set_system_logical(lang::sv_nul, true);
}

// Zvolte režim: `e` export or `i` import, optionally followed by the separator (`;` by
// default, `,`, or `t` for a tab); Relace? the table (export: with a selection); Do
// souboru? / Ze souboru? the CSV file.
void csv_module(ModuleCall& call) {
  const auto mode = call.params.next(2, "e - export do CSV, i - import z CSV [; , t - oddělovač]");
  if (!mode || trim_blanks(*mode).empty()) return;
  const std::string_view m = trim_blanks(*mode);
  // Setting this bit turns an ASCII capital into its small letter, so `E` and `I` work as well.
  const char kind = static_cast<char>(m[0] | 0x20);
  char separator = ';';
  if (m.size() > 1) separator = m[1] == 't' ? '\t' : m[1];
  if ((kind != 'e' && kind != 'i') || m.size() > 2 || (separator != ';' && separator != ',' && separator != '\t'))
    raise_error(kErrBadArguments, std::string(m));
  const auto relation = call.params.next(3, kind == 'e' ? "<úplná specifikace relace>" : "<jméno souboru relace>");
  if (!relation) return;
  const auto file = call.params.next(kind == 'e' ? 18 : 17, "<jméno souboru>");
  if (!file) return;
  if (trim_blanks(*file).empty() || trim_blanks(*relation).empty()) raise_error(kErrBadArguments);
  // Reset only after all the answers are in, so leaving at a prompt keeps the previous values.
  lang::set_system_logical(lang::sv_nul, false);
  lang::set_system_int(lang::sv_exstat, 0);
  if (kind == 'e') {
    InputRelation input(*relation);
    export_csv(input, csv_path(*file), separator);
  } else {
    import_csv(*relation, csv_path(*file), separator);
  }
}

constexpr ModuleEntry kModules[] = {
    {39, csv_module},
};

}  // namespace

void open_csv_modules() { register_modules(kModules); }

}  // namespace telun::data::modules
