// table_vars.h — tables that programs open into variables: the open table with its record
// buffer and the copy last read, and its fields bound to variables named `table.field`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_file.h"
#include "lang/value/variables.h"

namespace telun::data {

inline constexpr int kErrNotNumber = 50;        // a record number that is not a number
inline constexpr int kErrChangedElsewhere = 42; // a rewrite refused: another station changed it
inline constexpr int kErrWriteOnly = 206;       // _read on a table opened for writing only
inline constexpr int kErrNotOpened = 410;       // a table variable that is not open
inline constexpr int kErrDoesNotFit = 411;      // a field value that does not fit its field
inline constexpr int kErrReadPastEnd = 58;      // _read of a record past the count

enum class OpenMode : int { read = 1, write = 2, read_write = 3 };

struct FieldBinding {
  int field = 0;              // index in the structure
  Field descriptor;
  bool numeric = false;       // held as a number (else as text)
  std::string variable;       // "table.field"
  lang::VarSlot slot;
};

struct OpenTable {
  std::string name;           // the table variable's name
  int level = 0;              // the scope level it was opened at
  OpenMode mode = OpenMode::read;
  std::unique_ptr<TableFile> file;
  std::vector<std::uint8_t> record;     // the record buffer
  std::vector<std::uint8_t> read_copy;  // the record as last read or written
  bool have_copy = false;
  std::uint32_t current = 0;            // current record number (0: before the first)
  bool deleted = false;                 // the current record is deleted
  bool locked = false;                  // holds its record lock (of `locked_record`)
  std::int64_t locked_record = 0;
  bool takes_locks = false;
  std::vector<FieldBinding> fields;
  std::string deleted_variable;         // "table.#del"
  lang::VarSlot deleted_slot;

  bool can_read() const { return mode != OpenMode::write; }
  std::uint32_t length() const { return file->record_length(); }
};

// Opens (creating it first when missing and `structure_name` or the table's own ".rdf"
// gives a structure, unless mode is read) and binds the table to variable `name`.
OpenTable& open_table(const std::string& name, const std::string& host_path, OpenMode mode,
                      const std::string& structure_host_path, int level);
// Opens a table for reading without a variable (its fields are named as if bound to `name`);
// closed when the object goes.
std::unique_ptr<OpenTable> open_unbound(const std::string& name, const std::string& host_path);
// The table file alone, opened (or created) as open_table opens it, bound to no variable.
std::unique_ptr<TableFile> open_table_file(const std::string& host_path, OpenMode mode,
                                           const std::string& structure_host_path = {});
// The search path's directories as host paths (where structures are looked for).
std::vector<std::string> table_search_dirs();
// Fills t.fields (and the names of the variables they would be bound to) for t.file.
void list_fields(OpenTable& t);
// The open table of a variable; error 410 when the variable holds none.
OpenTable& table_of(std::string_view name);
OpenTable* find_table(std::string_view name);
// Closes a table: its record lock is released, the file closed, the variable removed.
void close_table(std::string_view name);
// Closes every table opened at `level` or deeper (-1: all).
void close_tables_from(int level);
std::vector<OpenTable*> open_tables();

// Writes `record` as record n (-1 the current one; 0 or past the count appends) under the
// record lock, and makes it the buffer, the copy and the current record. False when another
// station changed the record since it was read: nothing is written, the buffer then holds
// the file's record, `$exstat` is 42.
bool write_table_record(OpenTable& t, std::int64_t n, std::vector<std::uint8_t> record);

// The record buffer into the field variables, and back (error 411 for a value that does
// not fit, nothing changed then).
void fields_to_variables(OpenTable& t);
void variables_to_fields(OpenTable& t, std::vector<std::uint8_t>& record);
// Text to a number: digits with a sign and decimal places, blanks around (all blank: 0).
bool number_of_text(const std::string& text, lang::Num& out);
// A dBase numeric field (its text is a number).
bool dbase_number(const Field& f);
// A field's value as the language holds it (number, text or logical).
lang::Value field_value(const OpenTable& t, int field, const std::uint8_t* record);

}  // namespace telun::data
