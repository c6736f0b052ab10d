// module_tables.cpp — table names, input relations, field and key lists, replacements.
#include "data/modules/module_tables.h"

#include <random>

#include "data/field_types.h"
#include "data/field_values.h"
#include "data/structure_loader.h"
#include "data/table_settings.h"
#include "lang/value/letters.h"
#include "lib/shell_words.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/builtin_messages.h"
#include "shell/run_error.h"

namespace telun::data::modules {
// Resolves what a module parameter names into tables, fields and sort keys, passes a table's live
// records to a visitor, and writes new tables beside their targets. A relation line goes through
// table_path() and open_for_reading() into an InputRelation, whose for_each() applies the optional
// condition. Both list parsers look names up by find_field_folded(), show every unknown one, and
// only then fail. A TableReplacement is filled through table() and leaves its target untouched
// until commit() renames the finished file over it.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

namespace {

// `-` and `=` end a name because they are key suffixes, and `.` because it ends the whole list.
bool name_char(char c) { return c != ',' && c != ' ' && c != '-' && c != '=' && c != '.'; }

}  // namespace

std::string fold_name(std::string_view s) {
  std::string out;
  for (const char c : s) out.push_back(static_cast<char>(lang::fold_base_lower(static_cast<unsigned char>(c))));
  return out;
}

// Only the header fields in memory change here, so call this before commit(), which closes the
// table.
void keep_identity(TableFile& table, const TableHeader& old) {
  if (table.headerless()) return;
  TableHeader& h = table.header_fields();
  h.last_identifier = old.last_identifier;
  h.created = old.created;
  h.creation_tick = old.creation_tick;
}

std::string table_path(std::string_view name) {
  std::string n(trim_blanks(name));
  const std::size_t slash = n.find_last_of("\\/:");
  // The dot is sought only after the last separator, so one in a directory does not count as an
  // extension: `a.b/ceny` becomes `a.b/ceny.rda`, while `ceny.txt` stays as it is.
  if (n.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) n += ".rda";
  return os::host_path(os::internal_to_utf8(n));
}

std::unique_ptr<TableFile> open_for_reading(const std::string& host_path) {
  OpenOptions options;
  options.read_only = true;
  // This stays outside the try, so that an error about a file that does not exist is not taken for
  // a missing header.
  if (!os::file_exists(host_path)) return open_table_file(host_path, OpenMode::read);
  try {
    // No structure is passed at first, so the table must describe itself. Any RunError leads to
    // the second attempt, whose own errors reach the caller.
    return TableFile::open(host_path, nullptr, options);
  } catch (const RunError&) {
    // A headerless file: the structure of its name.
    const LoadedStructure loaded = load_structure(host_path, table_search_dirs());
    return TableFile::open(host_path, &loaded.structure, options);
  }
}

// Through the listing path: on a background thread the line waits for the program's thread.
void show_line(std::string_view internal) { lang::list_to_screen(std::string(internal)); }

void show_message(int n) { show_line(shell::builtin_message(n)); }

void show_missing_field(std::string_view name) {
  show_line("Pozor! polozka v RDF neexistuje! " + std::string(name));
}

InputRelation::InputRelation(std::string_view relation_line) {
  relation_line = trim_blanks(relation_line);
  // `ceny.rda (CENA>5)` gives the name `ceny.rda` and the condition text `CENA>5)`; the closing
  // bracket is left for TableCondition. Without a bracket the whole line is the name.
  const std::size_t paren = relation_line.find('(');
  const std::string_view name = trim_blanks(relation_line.substr(0, paren));
  name_ = std::string(name);
  const std::string path = table_path(name);
  if (name.empty()) raise_error(kErrBadArguments);
  // `null.rda` may lack a file; the name is compared as typed, in either case, but with its
  // extension.
  if (!os::file_exists(path) && fold_name(name) != "null.rda") raise_error(kErrFileUnreadable, name_);
  table_.name = name_;
  table_.mode = OpenMode::read;
  table_.file = open_for_reading(path);
  table_.record.assign(table_.file->record_length(), 0);
  // The fields must be listed before the condition is built, since it resolves its names against
  // table_.
  list_fields(table_);
  if (paren != std::string_view::npos) {
    const std::string text(relation_line.substr(paren + 1));
    std::size_t pos = 0;
    condition_ = std::make_unique<TableCondition>(table_, text, pos);
  }
}

std::uint64_t InputRelation::for_each(const Visit& visit) {
  TableFile& t = *table_.file;
  // One buffer serves the whole pass, so a visitor must copy whatever it keeps beyond its call.
  std::vector<std::uint8_t> record(t.record_length());
  std::uint64_t seen = 0;
  const std::uint32_t count = t.count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    std::uint32_t length = 0;
    const int state = t.read(n, record.data(), &length);
    // A missing record ends the pass; a record in another state that is not live is only skipped.
    if (state == kRecordMissing) break;
    if (state != kRecordLive) continue;
    // A length of zero or beyond the buffer is replaced by the full record length, so a visitor
    // can rely on it as a bound.
    if (length == 0 || length > record.size()) length = std::uint32_t(record.size());
    if (condition_ && !condition_->matches(record.data())) continue;
    visit(n, record.data(), length);
    ++seen;
  }
  return seen;
}

// When several names fold to the same text, the first field wins.
int find_field_folded(const Structure& s, std::string_view name) {
  const std::string want = fold_name(trim_blanks(name));
  for (int i = 0; i < s.field_count(); ++i)
    if (fold_name(s.field(i).name) == want) return i;
  return -1;
}

std::optional<std::vector<int>> parse_field_list(const Structure& s, std::string_view text) {
  std::vector<int> out;
  bool ok = true;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ',' || text[i] == ' ')) ++i;
    if (i < text.size() && text[i] == '.') break;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ',' && text[i] != ' ') ++i;
    if (i == start) break;
    std::string_view name = text.substr(start, i - start);
    // A dot attached to the last name is cut off, so `cena.` finds `cena`. The test above
    // guarantees the one character that back() needs.
    if (name.back() == '.') name.remove_suffix(1);
    const int f = find_field_folded(s, name);
    if (f < 0) {
      show_missing_field(name);
      ok = false;
    } else {
      out.push_back(f);
    }
  }
  if (!ok) return std::nullopt;
  // Text without any name gives an empty list, not nullopt; repeated names stay repeated.
  return out;
}

namespace {

// The key part that orders records by field f as its values order.
std::optional<KeyPart> part_for(const Field& f, bool descending, bool bytes) {
  KeyPart p;
  p.position = std::uint16_t(f.position);
  p.direction = descending ? -1 : 1;
  // The type fills the low five bits and the mode the bits above: type 3 with mode 1 gives 3 | 32
  // = 35.
  auto typed = [&](int type, int mode) { p.type_mode = std::uint8_t(type | (mode << 5)); };
  switch (f.type) {
    case kText:
    case kGroupText:
      typed(f.type, bytes ? kModePlain : kModeWide);
      p.length = std::uint16_t(f.type == kGroupText ? f.width : f.size);
      return p;
    case kRawText:
    case kText13:
      typed(f.type, kModePlain);
      p.length = std::uint16_t(f.size);
      return p;
    case kUnsignedBits:
    case kValueList:
      typed(f.type, kModePlain);
      p.length = std::uint16_t(f.size);
      // The offset counts from the opposite end of the 16-bit word: format 3 and size 5 give 16 -
      // 3 - 5 = 8. A field that does not fit the word is rejected by the next test, before a
      // wrapped offset can be used.
      p.offset = std::uint16_t(16 - f.format - f.size);
      if (f.size <= 0 || f.size > 16 || f.format + f.size > 16) return std::nullopt;
      return p;
    case kPeriod:
    case kPeriod15:
      typed(f.type, kModePlain);
      return p;
    case kNumber:
    case kNumber16:
    case kUnsignedNumber:
      typed(f.type == kNumber16 ? kNumber : f.type, f.size == 8 ? kModeWide : kModeNarrow);
      p.length = std::uint16_t(f.size);
      return p;
    case kDate:
    case kDate14:
      typed(f.type, kModePlain);
      p.length = 4;
      return p;
    case kFloat:
      typed(f.type, kModePlain);
      p.length = std::uint16_t(f.size);
      return p;
    case kDateTime:
      typed(f.type, kModePlain);
      p.length = 6;
      return p;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<KeyItem>> parse_key_list(const Structure& s, std::string_view text) {
  std::vector<KeyItem> out;
  bool ok = true;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ',' || text[i] == ' ')) ++i;
    if (i < text.size() && text[i] == '.') break;
    const std::size_t start = i;
    while (i < text.size() && name_char(text[i])) ++i;
    // Without a name the scan could not advance, so this must raise. It also catches separators
    // after the last name, as in `cena, `.
    if (i == start) raise_error(kErrBadArguments, std::string(text));
    const std::string_view name = text.substr(start, i - start);
    bool descending = false, bytes = false;
    // Suffixes may come in either order: `cena-,nazev=` sorts by cena descending, then by the
    // bytes of nazev.
    for (; i < text.size() && (text[i] == '-' || text[i] == '='); ++i) (text[i] == '-' ? descending : bytes) = true;
    const int f = find_field_folded(s, name);
    // An unknown field and one whose type has no key order take the same path below.
    const auto part = f < 0 ? std::nullopt : part_for(s.field(f), descending, bytes);
    if (!part) {
      show_missing_field(name);
      ok = false;
      continue;
    }
    out.push_back({f, *part});
  }
  if (!ok) return std::nullopt;
  // Reached with nothing collected only when the text held no name at all, such as an empty one or
  // a lone dot.
  if (out.empty()) raise_error(kErrBadArguments, std::string(text));
  return out;
}

SortKey key_of(const std::vector<KeyItem>& items) {
  SortKey key;
  for (const KeyItem& k : items) key.push_back(k.part);
  return key;
}

CreateOptions options_like(TableFile& like) {
  CreateOptions o;
  const TableHeader& h = like.header();
  o.buffer_size = std::size_t(1) << 20;
  o.headerless = like.headerless();
  // A headerless table has no header to take these from, so the defaults stay.
  if (!o.headerless) {
    o.scramble = h.scramble_mode();
    o.code_page = h.code_page();
    o.change_map = h.has_change_map();
    o.network = o.change_map;
  }
  return o;
}

TableReplacement::TableReplacement(const std::string& target, const Structure& structure, CreateOptions options)
    : target_(target) {
  std::mt19937 rng{std::random_device{}()};
  const std::size_t slash = target.find_last_of('/');
  // The same directory keeps the later rename within one file system; a bare file name means the
  // current directory.
  const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
  for (int attempt = 0; attempt < 20; ++attempt) {
    temp_ = dir + "/~" + std::to_string(rng() % 1000000) + ".tmp";
    if (!os::file_exists(temp_)) break;
  }
  table_ = TableFile::create(temp_, structure, options);
}

TableReplacement::~TableReplacement() {
  if (committed_) return;
  try {
    // An exception must not leave a destructor. table_ is already null when commit() closed it and
    // then failed on the rename; the temporary file is removed in that case too.
    if (table_) table_->close();
  } catch (...) {
  }
  os::remove_file(temp_);
}

void TableReplacement::commit() {
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  table_->flush();
  if (os::File* f = table_->os_file()) f->sync();
  table_->close();
  table_.reset();
  {
    // Opened again so that anything close() wrote is synced as well; if it cannot be opened, this
    // extra sync is skipped without an error.
    os::File check;
    if (check.open(temp_, os::OpenMode::read_write)) {
      check.sync_all();
      check.close();
    }
  }
  if (!os::rename_file(temp_, target_)) raise_error(kErrCannotWrite, target_);
  // Set only after the rename succeeds, since until then the destructor must still remove the
  // temporary file.
  committed_ = true;
}

}  // namespace telun::data::modules
