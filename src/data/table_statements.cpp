// table_statements.cpp — the table statements: opening, closing and listing tables, the
// record commands (`_read`, `_write`, `_lock`, ...), their short forms and the table
// settings. Every registration of this family is in register_table_statements() below.
#include "data/table_statements.h"

#include <cstdio>
#include <cstring>

#include "data/container.h"
#include "data/lock_manager.h"
#include "data/table_conditions.h"
#include "data/table_settings.h"
#include "data/table_vars.h"
#include "lang/compile/statement_text.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/vm/statement_args.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/run_error.h"
#include "platform/host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {
// Runs the table statements of the language: a handler reads its arguments from st.text, moving
// st.pos along, finds the OpenTable and passes the work to shared record routines. An OpenTable
// ties together the position `current`, the buffer `record`, the copy `read_copy` and the program
// variables of the fields; remember_read() brings them into step after a read or write. Writing
// goes the other way, from variables through write_record() to write_table_record(), which can use
// read_copy to notice changes by other stations. Most handlers report through set_status().
// kStatements binds keywords to handlers, and setup() adds the closing of tables at the end of a
// program level.
void remember_read(OpenTable& t, std::uint32_t n);
void after_write(OpenTable& t);
void release_lock(OpenTable& t);
}  // namespace

// Returns false only when another station changed the record; other failures are raised. With n =
// -1 and no current record, as after _rewind, n becomes 0 and the record is appended.
bool write_table_record(OpenTable& t, std::int64_t n, std::vector<std::uint8_t> record) {
  if (t.mode == OpenMode::read) raise_error(kErrRecordWrite, t.name);
  if (n == -1) n = t.current;
  const std::uint32_t count = t.file->count();
  if (n <= 0 || n > count) {
    t.record = record;
    const std::uint32_t at = t.file->append(t.record.data());
    after_write(t);
    remember_read(t, at);
    return true;
  }
  const auto number = static_cast<std::uint32_t>(n);
  // A lock taken by _lock on this very record is used as it is. A lock held on another record does
  // not count, so this one is locked for the write alone.
  const bool held = t.locked && t.locked_record == n;
  const bool lock_now = !held && t.takes_locks;
  if (lock_now) lock_record(*t.file, n);
  int status = 0;
  try {
    if (lock_now) t.file->read_header();  // the record is compared as it is in the file now
    // The comparison needs a copy of this same record. Writing record 7 while 5 is current passes
    // null and overwrites without comparing, and so does writing under _lock, which has already
    // compared.
    std::uint8_t* previous = !held && t.have_copy && t.current == number ? t.read_copy.data() : nullptr;
    status = t.file->write(number, record.data(), previous);
  } catch (...) {
    if (lock_now) unlock_record(*t.file, n);
    throw;
  }
  if (lock_now) unlock_record(*t.file, n);
  if (status == kRecordChangedElsewhere) {
    // Another station changed it since it was read: nothing written, the program sees it now.
    t.record = t.read_copy;
    // write() has put the file's contents into read_copy, which is why the buffer is taken from
    // there first. remember_read() then carries them to the variables, replacing the values the
    // program tried to write.
    remember_read(t, number);
    lang::set_system_int(lang::sv_exstat, kErrChangedElsewhere);
    lang::set_system_text(lang::sv_key, "*");
    return false;
  }
  // A successful write ends the lock that _lock took, so the program needs no _unlock after it.
  if (held) release_lock(t);
  t.record = record;
  after_write(t);
  remember_read(t, number);
  return true;
}

namespace {

using lang::Interpreter;
using lang::Outcome;
using lang::Statement;

// ---- reading arguments ----

bool at_end(Statement& st) {
  // Skips blanks even when it returns false. A semicolon ends the arguments just as the end of the
  // text does.
  lang::skip_blanks(st.text, st.pos);
  return st.pos >= st.text.size() || st.text[st.pos] == ';';
}

// Moves past the character only on a match, so callers can try several signs or an optional comma
// one after another.
bool take(Statement& st, char c) {
  lang::skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && st.text[st.pos] == c) {
    ++st.pos;
    return true;
  }
  return false;
}

std::string table_name(Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  return lang::read_name(st.text, st.pos);
}

OpenTable& table_argument(Statement& st) { return table_of(table_name(st)); }

std::string host_name(const std::string& internal) { return os::host_path(os::internal_to_utf8(internal)); }

// A record number expression; error 50 when it is not a number.
std::int64_t record_number(Statement& st) {
  // The comma is optional: `_read t, 5` and `_read t 5` mean the same.
  take(st, ',');
  const lang::Value v = lang::eval_value(st.text, st.pos);
  if (!v.is_number()) raise_error(kErrNotNumber, v.text);
  return static_cast<std::int64_t>(lang::rescale(v.num, 0).v);
}

// ---- status ----

}  // namespace

void set_status(const OpenTable& t, bool ok) {
  lang::set_system_logical(lang::sv_nul, ok);
  lang::set_system_int(lang::sv_veta, t.current);
  lang::set_system_int(lang::sv_stav, t.file->count());
}

namespace {

// t.record must already hold record n. It becomes the copy that later writes and _lock compare
// with, and the field variables are overwritten from it.
void remember_read(OpenTable& t, std::uint32_t n) {
  t.current = n;
  t.read_copy = t.record;
  t.have_copy = true;
  fields_to_variables(t);
}

// The write-completion probe: other stations see the write once it is on the disk.
void after_write(OpenTable& t) {
  if (!settings().flush_writes) return;
  // The order matters: buffered bytes go to the file first, then the file to the disk, and only
  // then is the probe byte locked. The probe lock is released at once, and failing to get it is
  // not an error.
  t.file->flush();
  os::File* f = t.file->os_file();
  if (!f) return;
  f->sync();
  const std::int64_t probe = t.file->base() + t.file->data_start() + 102;
  if (lock_region(f, probe, 1) == 0) unlock_region(f, probe, 1);
}

// ---- open, close, list ----

OpenMode mode_of(const Statement& st) {
  if (lang::is_command(st, lang::Kw::file_openr)) return OpenMode::read;
  if (lang::is_command(st, lang::Kw::file_openw)) return OpenMode::write;
  // Whatever is neither _openr nor _openw opens for reading and writing, so _openrw and _openc
  // behave alike here.
  return OpenMode::read_write;
}

// The index of the innermost program level: with three levels it is 2. It is handed to
// open_table(), and the listener in setup() closes tables by such a number.
int program_level(Interpreter& it) { return static_cast<int>(it.levels.size()) - 1; }

// _openr t, "file" [, "structure"]
Outcome stmt_open(Interpreter& it, Statement& st) {
  const std::string name = table_name(st);
  take(st, ',');
  const std::string file = lang::eval_string(st.text, st.pos);
  std::string structure;
  if (take(st, ',')) structure = host_name(lang::eval_string(st.text, st.pos));
  OpenTable& t = open_table(name, host_name(file), mode_of(st), structure, program_level(it));
  set_status(t, true);
  return Outcome::next;
}

Outcome stmt_close(Interpreter&, Statement& st) {
  if (at_end(st)) {
    // -1 lies below the outermost level, which is 0, so no level's tables are spared.
    close_tables_from(-1);
    return Outcome::next;
  }
  do close_table(table_name(st));
  while (take(st, ','));
  return Outcome::next;
}

// Takes values from the given record bytes, not from the variables. Blanks go between fields only
// once the line has text, so empty fields at the front leave none.
std::string record_line(const OpenTable& t, const std::uint8_t* record) {
  std::string line;
  for (const FieldBinding& b : t.fields) {
    const lang::Value v = field_value(t, b.field, record);
    if (!line.empty()) line += ' ';
    line += v.is_number() ? lang::number_text(v.num) : v.text;
  }
  return line;
}

// _list t: every live record on the screen, one line each; _list alone: the open tables.
Outcome stmt_list(Interpreter&, Statement& st) {
  if (at_end(st)) {
    for (const OpenTable* t : open_tables())
      screen::cmd_xyzn(t->name + " " + os::utf8_to_internal(t->file->path()) + " " +
                       std::to_string(static_cast<int>(t->mode)) + " " + std::to_string(t->file->count()) + " " +
                       std::to_string(t->current));
    return Outcome::next;
  }
  OpenTable& t = table_argument(st);
  if (!t.can_read()) raise_error(kErrWriteOnly, t.name);
  // A buffer of its own keeps the listing from disturbing the current record, the table's buffer
  // and the variables.
  std::vector<std::uint8_t> record(t.length());
  for (std::uint32_t n = 1; t.file->read(n, record.data()) != kRecordMissing; ++n)
    if (!t.file->is_deleted(record.data())) screen::cmd_xyzn(record_line(t, record.data()));
  return Outcome::next;
}

// _listc "name.x__": the members of a container, one number a line; $strlen their count.
Outcome stmt_listc(Interpreter&, Statement& st) {
  const std::string path = host_name(lang::eval_string(st.text, st.pos));
  const std::vector<int> members = container_members(path);
  for (const int m : members) screen::cmd_xyzn(std::to_string(m));
  lang::set_system_int(lang::sv_strlen, static_cast<std::int64_t>(members.size()));
  return Outcome::next;
}

// ---- records ----

}  // namespace

// Reads record n into the buffer (skipping deleted records in direction step when step != 0).
bool read_record(OpenTable& t, std::int64_t n, int step) {
  if (!t.can_read()) raise_error(kErrWriteOnly, t.name);
  for (;;) {
    if (n < 1) {
      // Stepping back past the first record leaves position 0, so the next forward read gives
      // record 1. The buffer and variables keep their values.
      t.current = 0;
      return false;
    }
    const int state = t.file->read(static_cast<std::uint32_t>(n), t.record.data());
    if (state == kRecordMissing) {
      // A record asked for by number must exist, while stepping past the end is an ordinary false
      // result.
      if (step == 0) raise_error(kErrReadPastEnd, t.name + " " + std::to_string(n));
      // One past the last record, so a step back from here finds the last one. With 3 records of
      // which the third is deleted, reading on from 2 ends at 4. The file read has zeroed the
      // buffer, so the variables are emptied too.
      t.current = t.file->count() + 1;
      fields_to_variables(t);
      return false;
    }
    // With step 0 a deleted record is returned as well, which lets a program read it by number and
    // restore it.
    if (state == kRecordLive || step == 0) {
      remember_read(t, static_cast<std::uint32_t>(n));
      return true;
    }
    n += step;
  }
}

namespace {

Outcome stmt_read(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  bool ok;
  // A minus after the table name is a direction, not the sign of a number. The plus may be left
  // out, and whatever else follows is read as a record number.
  if (take(st, '-')) ok = read_record(t, static_cast<std::int64_t>(t.current) - 1, -1);
  else if (take(st, '+') || at_end(st)) ok = read_record(t, static_cast<std::int64_t>(t.current) + 1, 1);
  else ok = read_record(t, record_number(st), 0);
  set_status(t, ok);
  return Outcome::next;
}

// Does nothing when no lock is noted. t.locked may also be set for a table that takes no real
// locks; then only the note is cleared.
void release_lock(OpenTable& t) {
  if (!t.locked) return;
  t.locked = false;
  if (t.takes_locks) unlock_record(*t.file, t.locked_record);
}

}  // namespace

// Writes the buffer as record n (-1 the current one; 0 or past the count appends).
bool write_record(OpenTable& t, std::int64_t n) {
  if (t.mode == OpenMode::read) raise_error(kErrRecordWrite, t.name);
  // The variables are converted into a copy of the buffer, so an error in a conversion leaves
  // t.record as it was. Bytes that belong to no bound field are carried over from the buffer.
  std::vector<std::uint8_t> record(t.record);
  variables_to_fields(t, record);
  return write_table_record(t, n, std::move(record));
}

namespace {

Outcome stmt_write(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  const std::int64_t n = at_end(st) ? -1 : record_number(st);
  // Cleared first, because write_table_record() sets $exstat only when another station changed the
  // record.
  lang::set_system_int(lang::sv_exstat, 0);
  const bool ok = write_record(t, n);
  set_status(t, ok);
  return Outcome::next;
}

Outcome stmt_insert(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  const std::int64_t n = at_end(st) ? t.current : record_number(st);
  // A position outside the table, such as 0 after _rewind, makes the insert a plain append.
  if (n < 1 || n > t.file->count()) {
    set_status(t, write_record(t, 0));
    return Outcome::next;
  }
  if (t.mode == OpenMode::read) raise_error(kErrRecordWrite, t.name);
  std::vector<std::uint8_t> fresh(t.record);
  variables_to_fields(t, fresh);
  // One lock is held for the whole shift, since between the steps a record stands in the file
  // twice.
  lock_record(*t.file, -1);
  try {
    // The new record is appended first (it gets the next identifier), then moved to n.
    const std::uint32_t last = t.file->append(fresh.data());
    t.file->read(last, fresh.data());
    std::vector<std::uint8_t> moving(t.length());
    // Runs from the end down so that no record is overwritten before it is copied. Inserting at 2
    // with the new record at 5 copies 4 to 5, 3 to 4 and 2 to 3, and then the new one goes to 2.
    for (std::uint32_t i = last; i > n; --i) {
      t.file->read(i - 1, moving.data());
      t.file->write(i, moving.data());
    }
    t.file->write(static_cast<std::uint32_t>(n), fresh.data());
  } catch (...) {
    unlock_record(*t.file, -1);
    throw;
  }
  unlock_record(*t.file, -1);
  t.record = fresh;
  after_write(t);
  remember_read(t, static_cast<std::uint32_t>(n));
  set_status(t, true);
  return Outcome::next;
}

Outcome stmt_rewind(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  if (take(st, '-')) {
    // The header is read again so that the end includes records other stations appended. The
    // position is one past the last record, from which `_read t -` gives the last one.
    t.file->read_header();
    t.current = t.file->count() + 1;
  } else {
    t.current = 0;
  }
  set_status(t, true);
  return Outcome::next;
}

// _find t [-] (condition) from the current record; _search t (condition) from the first.
bool find_record(OpenTable& t, Statement& st, bool from_start) {
  if (!t.can_read()) raise_error(kErrWriteOnly, t.name);
  // Only _find looks for the minus; a search from the start always runs forward.
  const int step = !from_start && take(st, '-') ? -1 : 1;
  take(st, ',');
  if (!take(st, '(')) raise_error(kErrBadArguments, std::string(st.text.substr(st.pos)));
  // Built before the position is reset, so an error in the condition leaves the current record
  // unchanged.
  TableCondition condition(t, st.text, st.pos);
  if (from_start) {
    t.file->read_header();
    t.current = 0;
  }
  std::vector<std::uint8_t> record(t.length());
  // Starts beside the current record, not on it, so repeating _find moves on to the next match.
  // Without a match _find keeps the position, while _search leaves it at 0.
  for (std::int64_t n = static_cast<std::int64_t>(t.current) + step; n >= 1; n += step) {
    const int state = t.file->read(static_cast<std::uint32_t>(n), record.data());
    if (state == kRecordMissing) break;
    if (state != kRecordLive || !condition.matches(record.data())) continue;
    t.record = record;
    remember_read(t, static_cast<std::uint32_t>(n));
    return true;
  }
  return false;
}

Outcome stmt_find(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  set_status(t, find_record(t, st, lang::is_command(st, lang::Kw::file_search) || lang::is_command(st, lang::Kw::sa)));
  return Outcome::line_done;
}

// _findrec t, id: the record whose identifier (#cv) is id; without system fields record id.
Outcome stmt_findrec(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  const std::int64_t id = record_number(st);
  const int cv = t.file->structure().find_field("#cv");
  if (cv < 0) {
    // The range is tested first because read_record() raises an error for a number past the end,
    // whereas an unknown identifier should only make $nul false.
    set_status(t, id >= 1 && id <= t.file->count() && read_record(t, id, 0));
    return Outcome::next;
  }
  std::vector<std::uint8_t> record(t.length());
  // Goes through the records from the first, so the cost grows with the table. Deleted records are
  // not skipped: one with the right identifier is found too.
  for (std::uint32_t n = 1; t.file->read(n, record.data()) != kRecordMissing; ++n) {
    const lang::Value v = field_value(t, cv, record.data());
    if (v.is_number() && lang::rescale(v.num, 0).v == id) {
      t.record = record;
      remember_read(t, n);
      set_status(t, true);
      return Outcome::next;
    }
  }
  set_status(t, false);
  return Outcome::next;
}

Outcome stmt_null(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  // An empty dBase record consists of blanks, others of zero bytes. Only the buffer and the
  // variables change; the file and the current position stay.
  std::memset(t.record.data(), t.file->kind() == TableKind::dbase ? ' ' : 0, t.length());
  fields_to_variables(t);
  return Outcome::next;
}

// _move t, u: the fields of u's record into t's, by name, converted.
Outcome stmt_move(Interpreter&, Statement& st) {
  OpenTable& to = table_argument(st);
  take(st, ',');
  OpenTable& from = table_argument(st);
  lang::VariableArea& area = lang::variables();
  // A variable's name is the table's name, one separating character and the field's name. Skipping
  // the size plus 1 compares the field names alone: for a table `ab` the first 3 characters are
  // passed over.
  const std::size_t to_prefix = to.name.size() + 1, from_prefix = from.name.size() + 1;
  for (FieldBinding& b : to.fields) {
    for (FieldBinding& f : from.fields) {
      if (b.variable.compare(to_prefix, std::string::npos, f.variable, from_prefix, std::string::npos) != 0) continue;
      // Read only for its type: the target field decides whether the value is stored as number or
      // text. The values move between variables, so the target record changes in the file only at
      // the next write.
      const lang::Value target = field_value(to, b.field, to.record.data());
      const lang::Lookup r = area.find(f.variable);
      // A source variable that does not exist leaves the target variable as it is.
      if (!r.found) break;
      if (r.type == lang::VarType::number) {
        const lang::Num n = area.number_at(r.value);
        if (target.is_number()) area.store_number(b.variable, n);
        else area.store_string(b.variable, lang::number_text(n));
      } else if (r.type == lang::VarType::string) {
        const std::string text(area.string_at(r.value));
        lang::Num n;
        if (!target.is_number()) area.store_string(b.variable, text);
        else if (number_of_text(text, n)) area.store_number(b.variable, n);
        else raise_error(kErrDoesNotFit, b.variable);
      }
      break;
    }
  }
  return Outcome::next;
}

// _lock [+|-] t [, u ...]: locks and verifies the current record of each table.
Outcome stmt_lock(Interpreter&, Statement& st) {
  // $exstat becomes 0 when all went well, 1 when a record was changed by others, 2 when there is
  // no such record and 3 when the lock was not obtained. A sign may stand before the first table
  // or after any name, and holds for the rest of the list.
  bool refresh = take(st, '+');
  bool verify_only = !refresh && take(st, '-');
  std::vector<OpenTable*> taken;
  int status = 0;
  do {
    OpenTable& t = table_argument(st);
    if (take(st, '+')) refresh = true;
    else if (take(st, '-')) verify_only = true;
    if (t.locked) raise_error(kErrAlreadyLocked, t.name);
    if (t.current == 0 || t.current > t.file->count()) {
      status = 2;
      break;
    }
    if (!verify_only && t.takes_locks) {
      // Locking comes before the comparison below, otherwise another station could still change
      // the record after it was found unchanged.
      try {
        lock_record(*t.file, t.current);
      } catch (const RunError& e) {
        if (e.number != kErrLockNotObtained) throw;
        status = 3;
        break;
      }
    }
    // Noted before the record is verified, so that a table failing the check is released with the
    // others at the end.
    t.locked = !verify_only;
    t.locked_record = t.current;
    taken.push_back(&t);
    // The header read again checks the change map: cached blocks that others wrote are dropped.
    t.file->read_header();
    std::vector<std::uint8_t> now(t.length());
    if (t.file->read(t.current, now.data()) == kRecordMissing) {
      status = 2;
      break;
    }
    // Without a copy there is nothing to compare, and the record passes. With `+` the new contents
    // reach the variables, yet the status stays 1 and the lock is not kept.
    if (t.have_copy && now != t.read_copy) {
      status = 1;
      if (refresh) {
        t.record = now;
        remember_read(t, t.current);
      }
      break;
    }
  } while (take(st, ','));
  // The list is locked as a whole or not at all: if the third table fails, the first two are
  // released too. For tables that were only verified, release_lock() finds no lock and does
  // nothing.
  if (status != 0 || verify_only)
    for (OpenTable* t : taken) release_lock(*t);
  lang::set_system_int(lang::sv_strlen, status == 0 ? static_cast<std::int64_t>(taken.size()) : 0);
  lang::set_system_int(lang::sv_exstat, status);
  if (status == 3) lang::set_system_text(lang::sv_key, "*");
  lang::set_system_logical(lang::sv_nul, status == 0);
  if (!taken.empty()) {
    lang::set_system_int(lang::sv_veta, taken.back()->current);
    lang::set_system_int(lang::sv_stav, taken.back()->file->count());
  }
  return Outcome::next;
}

Outcome stmt_unlock(Interpreter&, Statement& st) {
  do {
    OpenTable& t = table_argument(st);
    if (!t.locked) raise_error(kErrNotLocked, t.name);
    release_lock(t);
  } while (take(st, ','));
  return Outcome::next;
}

// _cstat t: $nul open, $veta current, $stav count, $exstat mode + 4 locked + 8 deleted,
// $strlen the record length.
Outcome stmt_cstat(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  set_status(t, true);
  lang::set_system_int(lang::sv_strlen, t.length());
  lang::set_system_int(lang::sv_exstat, static_cast<int>(t.mode) + (t.locked ? 4 : 0) + (t.deleted ? 8 : 0));
  return Outcome::next;
}

// _test t: $nul whether t is an open table (no error when it is not).
Outcome stmt_test(Interpreter&, Statement& st) {
  lang::set_system_logical(lang::sv_nul, find_table(table_name(st)) != nullptr);
  return Outcome::next;
}

// _refr t: the count and the current record again from the file.
Outcome stmt_refr(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  t.file->read_header();
  bool ok = true;
  // Values assigned to the variables but not yet written are lost, as the record from the file
  // replaces them. A position of 0 or past the end reads nothing.
  if (t.current >= 1 && t.current <= t.file->count() && t.can_read())
    ok = t.file->read(t.current, t.record.data()) != kRecordMissing;
  if (ok && t.current >= 1) remember_read(t, t.current);
  set_status(t, ok);
  return Outcome::next;
}

// _savebig t, "file" / _loadbig t, "file": the record buffer to and from a file.
Outcome stmt_savebig(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  take(st, ',');
  const std::string path = host_name(lang::eval_string(st.text, st.pos));
  // The file gets the record with the variables' present values, while the table's own buffer
  // stays unchanged. It holds the bare record bytes, which _loadbig takes back.
  std::vector<std::uint8_t> record(t.record);
  variables_to_fields(t, record);
  if (!os::write_file(path, {reinterpret_cast<const char*>(record.data()), record.size()})) raise_error(kErrFileOpen, path);
  return Outcome::next;
}

Outcome stmt_loadbig(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  take(st, ',');
  const std::string path = host_name(lang::eval_string(st.text, st.pos));
  std::string bytes;
  if (!os::read_file(path, bytes)) raise_error(kErrFileOpen, path);
  // The size has to match exactly, which also keeps the copy below within the buffer. The loaded
  // values reach the table only with the next write.
  if (bytes.size() != t.length()) raise_error(kErrRecordLength, path);
  std::memcpy(t.record.data(), bytes.data(), bytes.size());
  fields_to_variables(t);
  return Outcome::next;
}

// ---- settings ----

int mode_bits() {
  const auto& s = settings();
  // With the default settings, always-lock and the table header, this gives 2 + 8 = 10.
  return (s.network_mode ? 1 : 0) | (s.always_lock ? 2 : 0) | (s.flush_writes ? 4 : 0) | (s.new_rda ? 8 : 0);
}

// _mode: $exstat the settings as bits (1 network, 2 always-lock, 4 flushed writes, 8 .newrda);
// _mode n sets them.
Outcome stmt_mode(Interpreter&, Statement& st) {
  if (!at_end(st)) {
    const std::int64_t bits = lang::integer_at(st.text, st.pos);
    auto& s = settings();
    // The number replaces all four settings, not just those named: `_mode 5` turns network mode
    // and flushed writes on and the other two off.
    s.network_mode = bits & 1;
    s.always_lock = bits & 2;
    s.flush_writes = bits & 4;
    s.new_rda = bits & 8;
  }
  lang::set_system_int(lang::sv_exstat, mode_bits());
  return Outcome::next;
}

// _mode2 / _mode3: network mode on / off; _mode4 / _mode5: always-lock on / off;
// _mode6 [0]: flushed writes on (off with 0).
Outcome stmt_mode_switch(Interpreter&, Statement& st) {
  // A keyword changes a single setting and leaves the rest. The last branch takes _mode6, where a
  // missing argument means on and the expression is evaluated only when there is one.
  auto& s = settings();
  if (lang::is_command(st, lang::Kw::file_mode2) || lang::is_command(st, lang::Kw::file_mode3))
    s.network_mode = lang::is_command(st, lang::Kw::file_mode2);
  else if (lang::is_command(st, lang::Kw::file_mode4) || lang::is_command(st, lang::Kw::file_mode5))
    s.always_lock = lang::is_command(st, lang::Kw::file_mode4);
  else
    s.flush_writes = at_end(st) || lang::integer_at(st.text, st.pos) != 0;
  lang::set_system_int(lang::sv_exstat, mode_bits());
  return Outcome::next;
}

Outcome stmt_rda_format(Interpreter&, Statement& st) {
  settings().new_rda = lang::is_command(st, lang::Kw::newrda);
  return Outcome::next;
}

// ---- short forms (class 20) ----

Outcome short_read_next(Interpreter& it, Statement& st) {
  OpenTable& t = table_argument(st);
  // Without a number deleted records are skipped; with one the record is returned even if deleted.
  const bool ok = at_end(st) ? read_record(t, static_cast<std::int64_t>(t.current) + 1, 1) : read_record(t, record_number(st), 0);
  set_status(t, ok);
  (void)it;
  return Outcome::next;
}

Outcome short_read_previous(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  set_status(t, read_record(t, static_cast<std::int64_t>(t.current) - 1, -1));
  return Outcome::next;
}

Outcome short_read_first(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  // Step 1 makes this the first live record, not simply record 1. In an empty table the result is
  // false.
  set_status(t, read_record(t, 1, 1));
  return Outcome::next;
}

Outcome short_read_last(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  // Brings in records that other stations appended. In an empty table the count is 0, so
  // read_record() returns false with the position at 0.
  t.file->read_header();
  set_status(t, read_record(t, t.file->count(), -1));
  return Outcome::next;
}

Outcome short_append(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  set_status(t, write_record(t, 0));
  return Outcome::next;
}

// .er t: the current record marked deleted and written; .de t: restored.
Outcome short_delete(Interpreter&, Statement& st) {
  OpenTable& t = table_argument(st);
  // The mark goes through the table's deleted variable, which write_record() converts with the
  // others. Changed field variables are therefore written along with it.
  lang::variables().store_logical(t.deleted_variable, lang::is_command(st, lang::Kw::er));
  set_status(t, write_record(t, -1));
  return Outcome::next;
}

Outcome short_lock_refresh(Interpreter& it, Statement& st) {
  // Puts a plus before the remaining arguments, so stmt_lock() sees the same text as `_lock + t`
  // and refreshes the variables when the record was changed.
  static const char kPlus[] = "+ ";
  std::string text(kPlus);
  text.append(st.text.substr(st.pos));
  Statement plus = st;
  plus.text = text;
  plus.pos = 0;
  return stmt_lock(it, plus);
}

void notice(int number, const std::string& name) {
  platform::host().beep();
  std::fprintf(stderr, "run-time error %d: %s: %s\n", number, lang::message_text(number).c_str(), name.c_str());
}

}  // namespace

namespace {

// Handlers that serve several keywords tell them apart with is_command(). A keyword added to such
// a handler without a test there falls into its last case, for example read-write for stmt_open().
constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::file_openr, stmt_open},
    {lang::Kw::file_openw, stmt_open},
    {lang::Kw::file_openrw, stmt_open},
    {lang::Kw::file_openc, stmt_open},
    {lang::Kw::file_read, stmt_read},
    {lang::Kw::file_write, stmt_write},
    {lang::Kw::file_writes, stmt_write},
    {lang::Kw::file_rewind, stmt_rewind},
    {lang::Kw::file_list, stmt_list},
    {lang::Kw::file_close, stmt_close},
    {lang::Kw::file_closec, stmt_close},
    {lang::Kw::file_listc, stmt_listc},
    {lang::Kw::file_find, stmt_find},
    {lang::Kw::file_search, stmt_find},
    {lang::Kw::file_mode, stmt_mode},
    {lang::Kw::file_mode2, stmt_mode_switch},
    {lang::Kw::file_mode3, stmt_mode_switch},
    {lang::Kw::file_mode4, stmt_mode_switch},
    {lang::Kw::file_mode5, stmt_mode_switch},
    {lang::Kw::file_mode6, stmt_mode_switch},
    {lang::Kw::file_move, stmt_move},
    {lang::Kw::file_null, stmt_null},
    {lang::Kw::file_savebig, stmt_savebig},
    {lang::Kw::file_loadbig, stmt_loadbig},
    {lang::Kw::file_cstat, stmt_cstat},
    {lang::Kw::file_lock, stmt_lock},
    {lang::Kw::file_unlock, stmt_unlock},
    {lang::Kw::file_findrec, stmt_findrec},
    {lang::Kw::file_test, stmt_test},
    {lang::Kw::file_insert, stmt_insert},
    {lang::Kw::file_refr, stmt_refr},
    {lang::Kw::oldrda, stmt_rda_format},
    {lang::Kw::newrda, stmt_rda_format},
    // The short forms.
    {lang::Kw::rd, short_read_next},
    {lang::Kw::vsn, short_read_next},
    {lang::Kw::cl, stmt_close},
    {lang::Kw::er, short_delete},
    {lang::Kw::de, short_delete},
    {lang::Kw::dr, stmt_read},
    {lang::Kw::rda, short_read_first},
    {lang::Kw::ef, short_read_last},
    {lang::Kw::vsna, short_read_previous},
    {lang::Kw::bp, short_read_previous},
    {lang::Kw::bf, stmt_rewind},
    {lang::Kw::cf, stmt_cstat},
    {lang::Kw::con, stmt_test},
    {lang::Kw::ee, stmt_write},
    {lang::Kw::at, short_append},
    {lang::Kw::bi, stmt_insert},
    {lang::Kw::ba, stmt_null},
    {lang::Kw::gta, stmt_move},
    {lang::Kw::br, stmt_refr},
    {lang::Kw::sa, stmt_find},
    {lang::Kw::fnd, stmt_find},
    {lang::Kw::lo, stmt_lock},
    {lang::Kw::lr, short_lock_refresh},
    {lang::Kw::rl, stmt_unlock},
};

void setup() {
  // Closes tables when a program level ends, using the level numbers that stmt_open() gave them.
  lang::add_level_end_listener([](int level) { close_tables_from(level); });
  // Both hooks of the lock layer are empty until this runs, and then nothing is shown. Here they
  // write to stderr, and a lock notice also beeps.
  settings().lock_notice = notice;
  settings().status_line = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
}

const lang::Tables kTableTables{.statements = kStatements, .setup = setup};

}  // namespace

void register_table_statements() { lang::open_tables(kTableTables); }

}  // namespace telun::data
