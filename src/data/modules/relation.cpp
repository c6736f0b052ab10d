// relation.cpp — relation lines, opening the members of a relation, and reading its
// virtual records with every member looked up by its keys.
#include "data/modules/relation.h"

#include <cstring>
#include <unordered_map>

#include "data/dbase_table.h"
#include "data/modules/module_text.h"
#include "data/field_numbers.h"
#include "data/field_values.h"
#include "data/lock_manager.h"
#include "data/structure_loader.h"
#include "data/table_vars.h"
#include "lang/value/decimal.h"
#include "lang/value/expr_value.h"
#include "lang/value/letters.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "lib/shell_words.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

// A dot counts only after the last separator, so "dir.x/name" has no extension and "dir/name.x"
// has one. Backslash and colon count as separators because names arrive here before the host
// mapping.
bool has_extension(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\:");
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// Swaps the extension, or appends `ext` when there is none: "a.b/c" becomes "a.b/c.rdf", because a
// dot before the last slash belongs to a directory.
std::string with_extension(std::string_view host, std::string_view ext) {
  const std::size_t slash = host.rfind('/');
  const std::size_t dot = host.rfind('.');
  const std::size_t stem = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) ? dot : host.size();
  return std::string(host.substr(0, stem)) + std::string(ext);
}

// One key of a list: "cislo=zakaznik" pairs two names, while plain "cislo" uses the same name on
// both sides. Both are folded here so that they can be compared directly with RelationField::name.
// An empty side is an error.
RelationKey read_key(std::string_view item) {
  const std::size_t eq = item.find('=');
  RelationKey k;
  k.field = fold_text(trim_text(item.substr(0, eq)));
  k.before = eq == std::string_view::npos ? k.field : fold_text(trim_text(item.substr(eq + 1)));
  if (k.field.empty() || k.before.empty()) raise_error(kErrBadArguments, std::string(item));
  return k;
}

RelationMember read_member(std::string_view text) {
  RelationMember m;
  std::string name = trim_text(text);
  const std::size_t open = name.find('(');
  if (open != std::string::npos) {
    // The key list has to end the member: only blanks may follow the parenthesis, and a foreign
    // mark belongs before it, where the loop below takes it off the name.
    const std::size_t close = name.find(')', open);
    if (close == std::string::npos || trim_text(std::string_view(name).substr(close + 1)).size())
      raise_error(kErrBadArguments, name);
    std::string_view list = std::string_view(name).substr(open + 1, close - open - 1);
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      // An empty item between commas raises an error in read_key, but a comma at the very end
      // leaves the list empty and simply ends the loop.
      m.keys.push_back(read_key(list.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
    if (m.keys.empty()) raise_error(kErrBadArguments, name);
    name = trim_text(std::string_view(name).substr(0, open));
  }
  while (!name.empty() && (name.back() == '"' || name.back() == '<')) {
    (name.back() == '"' ? m.foreign_crlf : m.foreign_raw) = true;
    name.pop_back();
  }
  m.name = trim_text(name);
  if (m.name.empty()) raise_error(kErrBadArguments, std::string(text));
  return m;
}

// Numbers compare by value whatever their decimal places: the canonical text drops the
// zeros after the point.
}  // namespace

// Two fields join only when this text is identical. Texts keep their case and leading blanks. A
// number field does not match a text field holding the same digits, because the number becomes
// scaled bytes.
std::string relation_key_text(const lang::Value& v) {
  if (!v.is_number()) {
    std::string t = v.text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // The value at a fixed scale, as bytes: equal numbers give equal keys whatever their places.
  const lang::Int128 scaled = lang::rescale(v.num, 9).v;
  // The leading byte tags the key as a number. Both 5 and 5.00 are rescaled to 5000000000 at nine
  // places, so their bytes agree.
  std::string key(1 + sizeof scaled, '\x01');
  std::memcpy(key.data() + 1, &scaled, sizeof scaled);
  return key;
}

// Peels marks off the end in whatever order they stand and stops at the first other character:
// "a!b(k)+!" sets plus and bang and leaves "a!b(k)". The inner `!` survives because `)` ends the
// peeling. A blank between two marks ends it as well.
RelationMarks take_marks(std::string& text) {
  RelationMarks marks;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  for (;;) {
    if (text.empty()) break;
    const char c = text.back();
    if (c == '+') marks.plus = true;
    else if (c == '!') marks.bang = true;
    else if (c == '?') marks.query = true;
    else if (c == '>') marks.join_more = true;
    else if (c == '"') marks.foreign_crlf = true;
    else if (c == '<') marks.foreign_raw = true;
    else break;
    text.pop_back();
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return marks;
}

namespace {

// The members of a line without its marks, split at each `!` outside parentheses.
std::vector<RelationMember> split_members(const std::string& text, std::string_view line) {
  std::vector<RelationMember> members;
  std::size_t depth = 0, start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Depth keeps a `!` within a key list from splitting the line. In
    // "objedn!zakazn(cislo=zakaznik)" the split falls at index 6 and the next member starts at 7.
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && depth > 0) --depth;
    else if (text[i] == '!' && depth == 0) {
      members.push_back(read_member(std::string_view(text).substr(start, i - start)));
      start = i + 1;
    }
  }
  if (depth != 0) raise_error(kErrBadArguments, std::string(line));
  // The last member has no `!` after it, so it is read here. An empty line or one ending in a
  // separator gives an empty name, which read_member rejects.
  members.push_back(read_member(std::string_view(text).substr(start)));
  return members;
}

}  // namespace

RelationLine parse_relation_line(std::string_view line) {
  RelationLine relation_line;
  std::string text(line);
  relation_line.marks = take_marks(text);
  relation_line.members = split_members(text, line);
  // The main table has nothing before it to be joined to, so it must not have keys; every further
  // member must have some.
  if (!relation_line.members.front().keys.empty()) raise_error(kErrBadArguments, std::string(line));
  for (std::size_t i = 1; i < relation_line.members.size(); ++i)
    if (relation_line.members[i].keys.empty()) raise_error(kErrBadArguments, relation_line.members[i].name);
  RelationMember& main = relation_line.members.front();
  // take_marks has already removed a closing `"` or `<` from the whole line, so for a line such as
  // `file"` the mark is given back to the main member here. A mark the main member carries itself
  // takes precedence.
  if (!main.foreign_crlf && !main.foreign_raw) {
    main.foreign_crlf = relation_line.marks.foreign_crlf;
    main.foreign_raw = relation_line.marks.foreign_raw;
  }
  return relation_line;
}

// Appended members may name fields of anything already in the line, as the Relation constructor
// resolves keys against all earlier members. Members appended before an error is raised stay in
// the line.
void join_relation(RelationLine& relation_line, std::string_view line) {
  std::string text(line);
  const RelationMarks marks = take_marks(text);
  for (RelationMember& m : split_members(text, line)) {
    if (m.keys.empty()) raise_error(kErrBadArguments, m.name);
    relation_line.members.push_back(std::move(m));
  }
  // Only `>` is taken over, and it is overwritten rather than or-ed: a joined line without it ends
  // the chain. The other marks of the joined line are dropped.
  relation_line.marks.join_more = marks.join_more;
}

std::string relation_host_path(std::string_view name) {
  std::string utf8 = os::internal_to_utf8(trim_text(name));
  // The default extension is added before the drive mapping, so the mapping sees the complete file
  // name.
  if (!has_extension(utf8)) utf8 += ".rda";
  return os::host_path(utf8);
}

void relation_notice(std::string_view text) { lang::list_to_screen(std::string(text)); }

// ---- members ----

struct Relation::Member {
  std::string name;
  // Null for a foreign file, which then uses `structure`, `foreign` and the two lengths below
  // instead. The helpers of this struct choose between the two by testing this pointer.
  std::unique_ptr<TableFile> table;
  Structure structure;             // a foreign file's
  os::File foreign;
  std::uint32_t foreign_length = 0;
  // Distance between record starts: the record length, plus 2 when CR LF follows each record.
  std::uint32_t foreign_stride = 0;
  std::vector<std::uint8_t> record;
  std::vector<std::uint8_t> read_copy;  // the record as read, for the rewrite's check
  std::vector<std::pair<RelationField, RelationField>> keys;  // (own field, field before)
  std::unordered_map<std::string, std::uint32_t> index;
  bool indexed = false;
  bool optional = false;
  // Has to start true: value() gives blanks for an unmatched member, and the indexing pass in
  // complete() reads this member's keys through value() before any lookup has set the flag.
  bool matched = true;
  std::uint32_t in_buffer = 0;  // the looked-up record the buffer holds (0: none)

  const Structure& fields() const { return table ? table->structure() : structure; }
  std::uint32_t length() const { return table ? table->record_length() : foreign_length; }

  std::uint32_t count() {
    if (table) return table->count();
    const std::int64_t size = foreign.size();
    if (size <= 0 || foreign_stride == 0) return 0;
    std::uint32_t n = static_cast<std::uint32_t>(size / foreign_stride);
    // With length 10 and stride 12, a file of 34 bytes holds two full strides and a remainder of
    // 10, so it counts three records. A shorter remainder is not counted.
    if (size % foreign_stride >= foreign_length) ++n;  // a last record without its CR LF
    return n;
  }

  // kRecordLive, kRecordDeleted or kRecordMissing, as tables read.
  int read(std::uint32_t n) {
    if (table) {
      const int state = table->read(n, record.data());
      read_copy = record;
      return state;
    }
    if (n < 1 || n > count()) return kRecordMissing;
    // Blanks go in first so that a short read leaves the rest of the record blank instead of
    // holding bytes of the previous one.
    std::fill(record.begin(), record.end(), ' ');
    const long got = foreign.read_at(std::int64_t(n - 1) * foreign_stride, record.data(), foreign_length);
    return got > 0 ? kRecordLive : kRecordMissing;
  }
  // Judges whatever record is in the buffer, so it has to follow a read. Foreign records never
  // count as deleted.
  bool deleted() const { return table && table->is_deleted(record.data()); }
};

Relation::Relation(const RelationLine& relation_line, bool writable) {
  // Members are opened in line order because each one's keys are resolved against the fields
  // gathered so far, which makes fields_ run in member order too.
  for (std::size_t i = 0; i < relation_line.members.size(); ++i) {
    const RelationMember& rm = relation_line.members[i];
    auto m = std::make_unique<Member>();
    m->name = rm.name;
    m->optional = rm.optional;
    const bool foreign = rm.foreign_crlf || rm.foreign_raw;
    if (foreign) {
      const std::string host = os::host_path(os::internal_to_utf8(rm.name));
      if (!os::file_exists(host) || !m->foreign.open(host, os::OpenMode::read)) raise_error(kErrFileUnreadable, rm.name);
      // The structure of a foreign file comes from the .rdf of the same stem, and its record
      // length fixes the stride, so it must be loaded before anything is read.
      m->structure = load_structure(with_extension(host, ".rdf"), table_search_dirs()).structure;
      m->foreign_length = m->structure.record_bytes();
      m->foreign_stride = m->foreign_length + (rm.foreign_crlf ? 2 : 0);
    } else {
      const std::string host = relation_host_path(rm.name);
      // The name "null.rda" goes to open_table_file even when no such file exists. Otherwise a
      // missing .rda falls back to a .dbf of the same stem, but only for a name written without an
      // extension, and that .dbf is opened for reading even in a writable relation.
      const bool own_file = os::file_exists(host) || fold_text(rm.name) == "null.rda";
      if (!own_file && !has_extension(os::internal_to_utf8(rm.name)) && os::file_exists(with_extension(host, ".dbf")))
        m->table = open_table_file(with_extension(host, ".dbf"), OpenMode::read);
      else if (!own_file)
        raise_error(kErrFileUnreadable, rm.name);
      else
        m->table = open_table_file(host, writable && i == 0 ? OpenMode::read_write : OpenMode::read);
    }
    // read() writes straight into this buffer, so it must have its full length before the first
    // read.
    m->record.assign(m->length(), 0);
    const Structure& s = m->fields();
    for (int f = 0; f < s.field_count(); ++f) {
      Field d = s.field(f);
      // Skipped entries still count in `f`, so RelationField::index remains the position in the
      // structure and not the position in fields_.
      if (d.name.empty() || d.type == 6) continue;
      if (m->table && m->table->kind() == TableKind::dbase && d.name == "vm") continue;
      fields_.push_back({static_cast<int>(i), f, d, fold_text(d.name)});
    }
    members_.push_back(std::move(m));
    // Keys: the member's own field and one of the part before it.
    for (const RelationKey& k : rm.keys) {
      std::optional<RelationField> own, before;
      for (const RelationField& f : fields_)
        if (f.member == static_cast<int>(i) && f.name == k.field) own = f;
      // find_field returns the first field of that name, and the test on the member number keeps a
      // key from pointing at its own member. That record is not yet known when the key is built.
      if (const auto b = find_field(k.before); b && b->member < static_cast<int>(i)) before = b;
      if (!own || !before) {
        relation_notice(os::utf8_to_internal(kMissingField) + " " + (own ? k.before : k.field));
        continue;
      }
      members_.back()->keys.emplace_back(*own, *before);
    }
    // Unresolved keys were skipped above with a notice. With none left, every record of the member
    // would share one empty key, so the relation is refused.
    if (i > 0 && members_.back()->keys.empty()) raise_error(kErrBadArguments, rm.name);
  }
}

// Exceptions are caught for each table, because one leaving a destructor would end the program and
// the remaining tables would not be closed here.
Relation::~Relation() {
  for (auto& m : members_) {
    try {
      if (m->table) m->table->close();
    } catch (...) {
      // Closing a table read or rewritten record by record leaves nothing to lose.
    }
  }
}

// The relation keeps ownership; the pointer is good only as long as the relation lives. The member
// number is not range-checked here or in the accessors below.
TableFile* Relation::table(int member) { return members_[static_cast<std::size_t>(member)]->table.get(); }
const std::string& Relation::member_name(int member) const { return members_[static_cast<std::size_t>(member)]->name; }
const Structure& Relation::structure(int member) const { return members_[static_cast<std::size_t>(member)]->fields(); }
std::uint32_t Relation::record_length(int member) const { return members_[static_cast<std::size_t>(member)]->length(); }
bool Relation::matched(int member) const { return members_[static_cast<std::size_t>(member)]->matched; }
const std::uint8_t* Relation::record(int member) const { return members_[static_cast<std::size_t>(member)]->record.data(); }
// Changes made through this pointer are seen at once by value() and text(), and are lost at the
// next read of the main table unless write_main() is called first.
std::uint8_t* Relation::main_buffer() { return members_.front()->record.data(); }
std::uint32_t Relation::main_count() { return members_.front()->count(); }

std::optional<RelationField> Relation::find_field(std::string_view name) const {
  const std::string n = fold_text(trim_text(name));
  const std::size_t dot = n.find('.');
  for (const RelationField& f : fields_) {
    if (f.name == n) return f;
    // A dotted name is split at its first dot and the left part compared with the member's bare
    // file name, so "data/objedn.rda" answers to "objedn.cislo". An undotted name goes to the
    // earliest member that has it.
    if (dot != std::string::npos && n.substr(dot + 1) == f.name) {
      std::string table = fold_text(os::internal_to_utf8(member_name(f.member)));
      table = os::utf8_to_internal(table);
      const std::size_t slash = table.find_last_of("/\\:");
      if (slash != std::string::npos) table.erase(0, slash + 1);
      const std::size_t ext = table.rfind('.');
      if (ext != std::string::npos) table.erase(ext);
      if (n.substr(0, dot) == table) return f;
    }
  }
  return std::nullopt;
}

// Keeps the order and any repeats of the list. Empty items are passed over without a notice.
std::vector<RelationField> Relation::field_list(std::string_view list) const {
  std::vector<RelationField> out;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string name = trim_text(list.substr(0, comma));
    if (!name.empty()) {
      if (const auto f = find_field(name)) out.push_back(*f);
      else relation_notice(os::utf8_to_internal(kMissingField) + " " + name);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

bool Relation::numeric(const RelationField& f) const {
  const Member& m = *members_[static_cast<std::size_t>(f.member)];
  if (m.table && m.table->kind() == TableKind::dbase) return dbase_number(f.descriptor);
  // Converting a zeroed record makes the answer depend on the descriptor alone, not on the record
  // now in the buffer.
  const std::vector<std::uint8_t> zero(m.length());
  return field_num(f.descriptor, zero.data(), m.length()).has_value();
}

lang::Value Relation::value(const RelationField& f) const {
  const Member& m = *members_[static_cast<std::size_t>(f.member)];
  // An unmatched member gives 0 or empty text. A later member keyed on such a field is looked up
  // with that value.
  if (!m.matched) return numeric(f) ? lang::Value::of(lang::Num::integer(0)) : lang::Value::of_text("");
  if (m.table && m.table->kind() == TableKind::dbase) {
    // The cast relies on the kind() test just above.
    std::string text = static_cast<DbfTable&>(*m.table).text(m.record.data(), f.index);
    lang::Num n;
    // A numeric dBase field whose text does not parse as a number falls through and is returned as
    // text, so callers should check is_number() even when numeric() is true.
    if (dbase_number(f.descriptor) && number_of_text(text, n)) return lang::Value::of(n);
    return lang::Value::of_text(std::move(text));
  }
  if (auto n = field_num(f.descriptor, m.record.data(), m.length())) return lang::Value::of(*n);
  std::string text = field_text(f.descriptor, m.record.data(), m.length());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return lang::Value::of_text(std::move(text));
}

std::string Relation::text(const RelationField& f) const {
  const int type = f.descriptor.type;
  const Member& m = *members_[static_cast<std::size_t>(f.member)];
  // Fields of these types show the text field_text gives them, even where value() would give a
  // number. An unmatched member takes the path below and shows 0 or nothing.
  if (m.matched && m.table && m.table->kind() != TableKind::dbase && (type == 3 || type == 10 || type == 14 || type == 15 || type == 18)) {
    std::string t = field_text(f.descriptor, m.record.data(), m.length());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  const lang::Value v = value(f);
  return v.is_number() ? lang::number_text(v.num) : v.text;
}

// ---- reading ----

bool Relation::read_main(std::uint32_t n) {
  Member& main = *members_.front();
  if (main.read(n) == kRecordMissing) return false;
  current_ = n;
  return true;
}

// Runs through the members in line order, since a key may use fields of a member completed just
// before. The main record must already be in its buffer. Each index is built at the first need and
// not refreshed afterwards.
bool Relation::complete() {
  for (std::size_t i = 1; i < members_.size(); ++i) {
    Member& m = *members_[i];
    if (!m.indexed) {
      // One pass over the member: key text to its first live record.
      m.in_buffer = 0;
      for (std::uint32_t n = 1; m.read(n) != kRecordMissing; ++n) {
        if (m.deleted()) continue;
        std::string key;
        // The separator closes each part so that "ab" with "c" and "a" with "bc" give different
        // keys. The lookup key below must be built in exactly the same way.
        for (const auto& k : m.keys) key += relation_key_text(value(k.first)) + '\x1F';
        // emplace leaves an existing entry alone, so the lowest record number wins among
        // duplicates.
        m.index.emplace(std::move(key), n);
      }
      m.indexed = true;
    }
    std::string key;
    for (const auto& k : m.keys) key += relation_key_text(value(k.second)) + '\x1F';
    const auto it = m.index.find(key);
    // The record in the buffer already when the part before asks for the same one again.
    m.matched = it != m.index.end() && (it->second == m.in_buffer || m.read(it->second) == kRecordLive);
    // Zero after a failed lookup forces a fresh read next time, as the buffer no longer holds a
    // usable record.
    m.in_buffer = m.matched ? it->second : 0;
    // Later members are not looked up once a required one fails; their buffers still agree with
    // their own in_buffer.
    if (!m.matched && !m.optional) return false;
    if (!m.matched) std::fill(m.record.begin(), m.record.end(), 0);
  }
  return true;
}

bool Relation::next() {
  Member& main = *members_.front();
  for (;;) {
    if (main.read(current_ + 1) == kRecordMissing) return false;
    // Advances before the record is tested, so a deleted or unmatched one is not read again. With
    // 1 unmatched, 2 deleted and 3 complete, one call ends at 3. At the end current_ stays on the
    // last record.
    ++current_;
    if (main.deleted()) continue;
    if (complete()) return true;
  }
}

void Relation::rewind() { current_ = 0; }

bool Relation::seek(std::uint32_t n) {
  Member& main = *members_.front();
  // current_ moves only for a live main record; if a required member then has no match, the result
  // is false but the position is already n.
  if (n < 1 || main.read(n) != kRecordLive || main.deleted()) return false;
  current_ = n;
  return complete();
}

void Relation::write_main() {
  Member& main = *members_.front();
  if (!main.table) raise_error(kErrCannotWrite, main.name);
  // Under the record lock where stations share the table; a record another station changed
  // since it was read is not written.
  const bool locks = record_locks_apply(*main.table);
  if (locks) lock_record(*main.table, current_);
  int status = 0;
  try {
    // The buffer must belong to record current_. read_copy is passed along as the state last read,
    // which is what a change by another station is detected against.
    status = main.table->write(current_, main.record.data(), main.read_copy.data());
  } catch (...) {
    // The lock has to be given back on this path too before the exception goes on.
    if (locks) unlock_record(*main.table, current_);
    throw;
  }
  if (locks) unlock_record(*main.table, current_);
  // Raised only after the unlock, so the error does not leave the record locked.
  if (status == kRecordChangedElsewhere) raise_error(kErrChangedElsewhere, main.name);
  // What was written becomes the new reference; without this, a second write of the same record
  // would be checked against the old contents.
  main.read_copy = main.record;
}

}  // namespace telun::data::modules
