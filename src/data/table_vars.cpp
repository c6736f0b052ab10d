// table_vars.cpp — opening tables into variables and binding their fields to variables.
#include "data/table_vars.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "data/attached_index.h"
#include "data/dbase_table.h"
#include "data/field_numbers.h"
#include "data/field_values.h"
#include "data/lock_manager.h"
#include "data/structure_loader.h"
#include "data/table_settings.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/letters.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// The table variable's entry: a record binding whose descriptor names the open table.
constexpr char kMarker[4] = {'T', 'B', 'L', 0};
// Bytes 12 to 15 of the entry hold the table's index in the registry; store_table_variable writes
// them and find_table reads them back.
constexpr std::size_t kIdOffset = 12;
constexpr std::size_t kFillBuffer = 64 * 1024;

// A table's index here is the id kept in its variable, so a closed table leaves an empty slot
// instead of being erased; erasing would shift the ids of the tables behind it. Code that walks
// the list has to skip empty slots.
std::vector<std::unique_ptr<OpenTable>>& registry() {
  static std::vector<std::unique_ptr<OpenTable>> tables;
  return tables;
}

std::string folded(std::string_view s) {
  std::string out;
  for (const char c : s) out.push_back(static_cast<char>(lang::fold_base_lower(static_cast<unsigned char>(c))));
  return out;
}

void store_table_variable(const std::string& name, std::uint32_t id) {
  std::string value(lang::kBindingSize + 1, '\0');
  std::memcpy(value.data(), kMarker, 4);
  std::memcpy(value.data() + kIdOffset, &id, 4);
  lang::variables().store_value(name, lang::VarType::binding, value);
}

bool text_type(int type) { return type == 2 || type == 11 || type == 13 || type == 21 || (type >= 22 && type <= 25); }

std::vector<std::string> search_dirs() {
  std::vector<std::string> dirs;
  for (const std::string& dir : shell::search_directories()) dirs.push_back(os::host_path(os::internal_to_utf8(dir)));
  return dirs;
}

// "null.rda" and container members ("name.x07") are opened by their drivers without a file of
// that name.
bool without_own_file(const std::string& host_path) {
  // Without a '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken as
  // the base name.
  const std::string base = folded(host_path.substr(host_path.find_last_of('/') + 1));
  if (base == "null.rda") return true;
  const std::size_t dot = base.rfind('.');
  // For "name.x07" the dot is at 4 and the size is 8, so exactly three characters follow it: an
  // 'x' and two digits.
  return dot != std::string::npos && base.size() == dot + 4 && base[dot + 1] == 'x' &&
         std::isdigit(static_cast<unsigned char>(base[dot + 2])) && std::isdigit(static_cast<unsigned char>(base[dot + 3]));
}

// Finds out by trying: field_num is asked for the field in a zeroed record of full length.
// fields_to_variables later dereferences field_num's result for fields marked numeric here, so the
// answer must depend on the descriptor and the length, not on the record's contents.
bool is_numeric_field(const Field& f, std::uint32_t record_length) {
  std::vector<std::uint8_t> zero(record_length);
  return field_num(f, zero.data(), record_length).has_value();
}

// Needs t.name and t.file set beforehand. It appends to t.fields without clearing it, so it is
// meant to run once per table. Fields with no name, and non-dBase fields that are neither text nor
// numeric, get no variable.
void bind_fields(OpenTable& t) {
  const Structure& s = t.file->structure();
  const bool dbase = t.file->kind() == TableKind::dbase;
  for (int i = 0; i < s.field_count(); ++i) {
    const Field f = s.field(i);
    if (f.name.empty()) continue;
    if (!dbase && !text_type(f.type) && !is_numeric_field(f, t.length())) continue;
    if (dbase && f.name == "vm") continue;  // the deletion byte is t.#del
    // The numeric mark stays false for dBase fields, since field_value decides between number and
    // text from the contents of each record.
    t.fields.push_back(FieldBinding{i, f, !dbase && is_numeric_field(f, t.length()), t.name + "." + folded(f.name), {}});
  }
  t.deleted_variable = t.name + ".#del";
}

// An existing file, or a name its driver resolves itself, is opened; otherwise read mode fails and
// the other modes create the table from the given structure or the one found by its name.
std::unique_ptr<TableFile> open_file(const std::string& host_path, OpenMode mode, const std::string& structure_path) {
  OpenOptions options;
  options.read_only = mode == OpenMode::read;
  options.network = settings().network_mode || settings().always_lock;
  std::unique_ptr<LoadedStructure> given;
  // Kept until the function returns, because TableFile::open and TableFile::create below use the
  // structure inside it.
  if (!structure_path.empty()) given = std::make_unique<LoadedStructure>(load_structure(structure_path, search_dirs()));
  if (os::file_exists(host_path) || without_own_file(host_path)) {
    std::unique_ptr<TableFile> t;
    if (given) {
      t = TableFile::open(host_path, &given->structure, options);
    } else {
      // The first attempt passes no structure and relies on the file describing itself. If no
      // structure can be loaded after that fails, the error from load_structure is the one the
      // caller sees.
      try {
        t = TableFile::open(host_path, nullptr, options);
      } catch (const RunError&) {
        // A headerless file: the structure of its name.
        const LoadedStructure loaded = load_structure(host_path, search_dirs());
        t = TableFile::open(host_path, &loaded.structure, options);
      }
    }
    // The indexes a container member keeps follow every change made through it.
    if (mode != OpenMode::read) attach_container_indexes(*t, options.network);
    return t;
  }
  if (mode == OpenMode::read) raise_error(kErrFileUnreadable, host_path);
  const Structure s = given ? given->structure : load_structure(host_path, search_dirs()).structure;
  CreateOptions create;
  // .oldrda: new fixed-length tables are files of records only.
  create.headerless = !settings().new_rda && s.directory_levels() == 0;
  create.network = options.network;
  // Shared tables get a change map, by which every station may cache their blocks.
  create.change_map = settings().always_lock || (settings().network_mode && settings().change_map);
  // A new table opened for writing only is filled through a write-behind buffer.
  if (mode == OpenMode::write) {
    create.buffer_size = kFillBuffer;
    return TableFile::create(host_path, s, create);
  }
  // For reading and writing, the new table is created, closed and opened again with the ordinary
  // open options. The structure is handed over once more when the table was made headerless or has
  // the kForeign flag.
  TableFile::create(host_path, s, create)->close();
  return TableFile::open(host_path, create.headerless || (s.flags() & sf::kForeign) ? &s : nullptr, options);
}

// The deletion mark has three forms: a '*' or blank in byte 0 for dBase, the low two bits of the
// word at byte 6 for memory images, and the top bit of the first word otherwise. Records too short
// to hold the word are left unchanged.
void set_deleted_bit(const OpenTable& t, std::uint8_t* record, bool deleted) {
  const Structure& s = t.file->structure();
  if (t.file->kind() == TableKind::dbase) {
    record[0] = deleted ? '*' : ' ';
  } else if (s.flags() & sf::kMemoryImage) {
    // Both low bits are cleared before 1 is set: a word of 6 becomes 5 when deleted, and 4 when
    // the mark is taken away again.
    if (t.length() >= 8) put16(record + 6, deleted ? (get16(record + 6) & ~3u) | 1 : get16(record + 6) & ~3u);
  } else if (t.length() >= 2) {
    put16(record, deleted ? get16(record) | 0x8000 : get16(record) & 0x7FFF);
  }
}

}  // namespace

std::unique_ptr<TableFile> open_table_file(const std::string& host_path, OpenMode mode,
                                           const std::string& structure_host_path) {
  return open_file(host_path, mode, structure_host_path);
}

std::vector<std::string> table_search_dirs() { return search_dirs(); }

void list_fields(OpenTable& t) { bind_fields(t); }

bool dbase_number(const Field& f) { return f.type == 2 && f.subtype == 2; }

// Returns false if anything but blanks follows the number. By then `out` has already been
// assigned, so callers must use it only when the result is true.
bool number_of_text(const std::string& text, lang::Num& out) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos == text.size()) {
    out = lang::Num::integer(0);
    return true;
  }
  try {
    out = lang::eval_number(text, pos);
  } catch (const RunError&) {
    return false;
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos == text.size();
}

// `record` must hold t.length() bytes. A dBase number field whose text does not parse is returned
// as text rather than raising an error.
lang::Value field_value(const OpenTable& t, int field, const std::uint8_t* record) {
  const Field f = t.file->structure().field(field);
  if (t.file->kind() == TableKind::dbase) {
    std::string text = static_cast<DbfTable&>(*t.file).text(record, field);
    lang::Num n;
    if (dbase_number(f) && number_of_text(text, n)) return lang::Value::of(n);
    return lang::Value::of_text(std::move(text));
  }
  if (auto n = field_num(f, record, t.length())) return lang::Value::of(*n);
  return lang::Value::of_text(field_text(f, record, t.length()));
}

// Each binding passes its own slot to the variable area along with the name. The buffer itself is
// not changed; only the variables and t.deleted follow it.
void fields_to_variables(OpenTable& t) {
  lang::VariableArea& area = lang::variables();
  const bool dbase = t.file->kind() == TableKind::dbase;
  for (FieldBinding& b : t.fields) {
    if (dbase) {
      const lang::Value v = field_value(t, b.field, t.record.data());
      if (v.is_number()) area.store_number(b.variable, v.num, b.slot);
      else area.store_string(b.variable, v.text, b.slot);
    } else if (b.numeric) {
      area.store_number(b.variable, *field_num(b.descriptor, t.record.data(), t.length()), b.slot);
    } else {
      const std::string text = field_text(b.descriptor, t.record.data(), t.length());
      area.store_string(b.variable, text, b.slot);
    }
  }
  t.deleted = t.file->is_deleted(t.record.data());
  const lang::Lookup del = area.find(t.deleted_variable, t.deleted_slot);
  if (del.found && del.type == lang::VarType::logical) {
    // An existing logical is overwritten in place with 'y' or 'n'. This bypasses the store
    // functions, so on_store is called by hand to report the change.
    area.data()[del.value] = t.deleted ? 'y' : 'n';
    if (area.on_store) area.on_store(t.deleted_variable);
  } else {
    area.store_logical(t.deleted_variable, t.deleted);
  }
}

void variables_to_fields(OpenTable& t, std::vector<std::uint8_t>& record) {
  lang::VariableArea& area = lang::variables();
  // All changes go into this copy, which is swapped in at the very end, so an error on a later
  // field leaves the caller's record as it was.
  std::vector<std::uint8_t> out(record);
  for (FieldBinding& b : t.fields) {
    const lang::Lookup r = area.find(b.variable, b.slot);
    // A field whose variable no longer exists keeps the bytes it already has in the record.
    if (!r.found) continue;
    const Field& f = b.descriptor;
    lang::Value v;
    if (r.type == lang::VarType::number) v = lang::Value::of(area.number_at(r.value));
    else if (r.type == lang::VarType::string) v = lang::Value::of_text(std::string(area.string_at(r.value)));
    else if (r.type == lang::VarType::logical) v = lang::Value::of_text(area.logical_at(r.value) ? "y" : "n");
    else raise_error(kErrDoesNotFit, b.variable);
    if (t.file->kind() == TableKind::dbase) {
      // A number goes in with the field's decimal places.
      const std::string text = !v.is_number() ? v.text
                               : lang::number_text(dbase_number(f) ? lang::rescale(v.num, f.decimals) : v.num);
      static_cast<DbfTable&>(*t.file).set_text(out.data(), b.field, text);
      continue;
    }
    if (b.numeric) {
      if (!v.is_number() || !set_field_num(f, out.data(), t.length(), v.num)) raise_error(kErrDoesNotFit, b.variable);
      continue;
    }
    std::string text = v.is_number() ? lang::number_text(v.num) : v.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Trailing blanks were dropped first, so "abc  " still fits a field of three bytes, while
    // "abcd" raises the error.
    if (text.size() > field_bytes(f) || !set_text(f, out.data(), t.length(), text)) raise_error(kErrDoesNotFit, b.variable);
  }
  const lang::Lookup del = area.find(t.deleted_variable, t.deleted_slot);
  // If the deletion variable is missing or is not a logical, the record's present mark stays.
  if (del.found && del.type == lang::VarType::logical) set_deleted_bit(t, out.data(), area.logical_at(del.value));
  record.swap(out);
}

OpenTable& open_table(const std::string& name, const std::string& host_path, OpenMode mode,
                      const std::string& structure_host_path, int level) {
  // A table already open under this name is closed before the new file is opened, so if opening
  // then fails, the name is left without a table.
  if (find_table(name)) close_table(name);
  auto t = std::make_unique<OpenTable>();
  t->name = name;
  t->level = level;
  t->mode = mode;
  t->file = open_file(host_path, mode, structure_host_path);
  // The buffer starts as zeros, and the first fields_to_variables below fills the variables from
  // it; no record has been read yet.
  t->record.assign(t->length(), 0);
  t->takes_locks = record_locks_apply(*t->file);
  bind_fields(*t);
  auto& tables = registry();
  // Takes the lowest empty slot: with slots 0 and 2 in use and 1 empty, the id is 1. A new slot is
  // added only when none is free.
  std::uint32_t id = 0;
  while (id < tables.size() && tables[id]) ++id;
  if (id == tables.size()) tables.emplace_back();
  tables[id] = std::move(t);
  store_table_variable(name, id);
  // The reference is to the object on the heap, so it stays valid when the registry grows, until
  // the table is closed.
  OpenTable& opened = *tables[id];
  fields_to_variables(opened);
  return opened;
}

// The table is not entered in the registry, so find_table, close_table and open_tables do not see
// it. The caller owns it, and its field variables are named but not stored.
std::unique_ptr<OpenTable> open_unbound(const std::string& name, const std::string& host_path) {
  auto t = std::make_unique<OpenTable>();
  t->name = name;
  t->file = open_file(host_path, OpenMode::read, {});
  t->record.assign(t->length(), 0);
  bind_fields(*t);
  return t;
}

// Returns null unless the variable is a binding with the table marker and its id leads to an open
// table of the same name.
OpenTable* find_table(std::string_view name) {
  lang::VariableArea& area = lang::variables();
  const lang::Lookup r = area.find(name);
  if (!r.found || r.type != lang::VarType::binding) return nullptr;
  const std::uint8_t* v = area.data() + r.value;
  if (std::memcmp(v, kMarker, 4) != 0) return nullptr;
  std::uint32_t id;
  std::memcpy(&id, v + kIdOffset, 4);
  auto& tables = registry();
  // The name is compared because slots are reused: if "a" had slot 0 and was closed by
  // close_tables_from, and "b" then took slot 0, the old variable "a" still carries id 0 but must
  // not reach "b".
  if (id >= tables.size() || !tables[id] || tables[id]->name != name) return nullptr;
  return tables[id].get();
}

OpenTable& table_of(std::string_view name) {
  OpenTable* t = find_table(name);
  if (!t) raise_error(kErrNotOpened, std::string(name));
  return *t;
}

namespace {

void close_slot(std::unique_ptr<OpenTable>& slot) {
  // The slot is emptied first, so it is free even if unlocking or closing throws. The lock is
  // released before the close because unlock_record works on the open file.
  std::unique_ptr<OpenTable> t = std::move(slot);
  if (t->locked) {
    t->locked = false;
    unlock_record(*t->file, t->locked_record);
  }
  t->file->close();
}

}  // namespace

void close_table(std::string_view name) {
  for (auto& slot : registry()) {
    // Several slots may carry the same name; only the one the variable currently leads to is
    // closed.
    if (!slot || slot->name != name || find_table(name) != slot.get()) continue;
    close_slot(slot);
    lang::variables().remove(name);
    return;
  }
  raise_error(kErrNotOpened, std::string(name));
}

// With level 2, tables opened at 2, 3 and deeper are closed, and those at 0 and 1 stay open. The
// table variables are not removed, but find_table returns null for them once their slots are
// empty.
void close_tables_from(int level) {
  for (auto& slot : registry()) {
    if (!slot || (level >= 0 && slot->level < level)) continue;
    try {
      close_slot(slot);
    } catch (const RunError&) {
      // The program is ending: a table that cannot write its header is released as it is.
    }
  }
}

// The pointers are borrowed from the registry, and each one is valid only until its table is
// closed.
std::vector<OpenTable*> open_tables() {
  std::vector<OpenTable*> out;
  for (auto& slot : registry())
    if (slot) out.push_back(slot.get());
  return out;
}

}  // namespace telun::data
