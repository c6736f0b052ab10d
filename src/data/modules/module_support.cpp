// module_support.cpp — parameters, relation files, virtual layouts, ".rdf" text and the
// output tables of the relation modules.
#include "data/modules/module_support.h"
#include "data/modules/module_text.h"

#include <algorithm>
#include <cstdio>

#include "data/field_numbers.h"
#include "data/field_values.h"
#include "data/structure_loader.h"
#include "data/table_vars.h"
#include "lang/value/expr_value.h"
#include "lang/value/letters.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/builtin_messages.h"
#include "shell/config.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

}  // namespace

// Closed input stays nullopt and an empty answer stays "", so callers can tell the two apart.
std::optional<std::string> ask(ModuleCall& call, int prompt, std::string_view hint) {
  auto answer = call.params.next(prompt, hint);
  if (!answer) return std::nullopt;
  return trim_text(*answer);
}

// Here closed input and an empty answer both become nullopt, so a module needs one test to stop.
// The runner still learns of closed input from call.params.closed().
std::optional<std::string> ask_first(ModuleCall& call, int prompt, std::string_view hint) {
  auto answer = ask(call, prompt, hint);
  if (!answer || answer->empty()) return std::nullopt;
  return answer;
}

RelationLine read_relation_line(ModuleCall& call, std::string_view line) {
  RelationLine relation_line = parse_relation_line(line);
  // The mark is tested again after each join, so an added relation can lead to a further question.
  // An empty answer or closed input stops the asking and keeps what has been joined so far.
  while (relation_line.marks.join_more) {
    const auto more = ask(call, 30, "<specifikace virtuální relace>           > požadujeme připojení další relace");
    if (!more || more->empty()) break;
    join_relation(relation_line, *more);
  }
  return relation_line;
}

std::string host_file(std::string_view name, std::string_view ext) {
  std::string utf8 = os::internal_to_utf8(trim_text(name));
  const std::size_t slash = utf8.find_last_of("/\\:");
  const std::size_t dot = utf8.rfind('.');
  // A dot counts as an extension only after the last path separator: "a.b/c" gets ext added,
  // "a/c.rda" does not. ext is appended as it stands, so it must bring its own dot.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) utf8 += ext;
  return os::host_path(utf8);
}

std::string station_selection_table() {
  return os::utf8_to_internal(shell::station_file_name("#$#000.rda", shell::config().station));
}

// Only the first part is converted. The tail must already be in the internal code page, as user
// input and field names are here.
void show(std::string_view utf8, std::string_view internal_tail) {
  show_line(os::utf8_to_internal(utf8) + std::string(internal_tail));
}

// Puts each value, in order, into the next run of "x" that starts the text or follows a blank,
// right-aligned to the run's width: "7" in "xxx" becomes "  7". A wider value lengthens the text
// instead of being cut, and values without a run left are dropped.
std::string fill_message(int message, const std::vector<std::string>& values) {
  std::string text(shell::builtin_message_utf8(message));
  std::size_t from = 0;
  for (const std::string& v : values) {
    std::size_t at = text.find('x', from);
    while (at != std::string::npos && at > 0 && text[at - 1] != ' ') at = text.find('x', at + 1);
    if (at == std::string::npos) break;
    std::size_t end = at;
    while (end < text.size() && text[end] == 'x') ++end;
    const std::size_t width = end - at;
    const std::string field = v.size() >= width ? v : std::string(width - v.size(), ' ') + v;
    text.replace(at, width, field);
    // The search resumes after the inserted value, so an "x" inside a value is never taken for a
    // place to fill.
    from = at + field.size();
  }
  return text;
}

// Gives the file's keyword lines in file order, without empty lines and those starting with ";".
// Keywords are folded before the comparison, so the entries of known must be in folded form. An
// unreadable file or an unknown keyword raises an error, so no partial list is returned.
std::vector<RelationFileLine> read_relation_file(std::string_view name, std::string_view ext,
                                                 const std::vector<std::string_view>& known) {
  const std::string host = host_file(name, ext);
  std::string content;
  if (!os::read_file(host, content)) raise_error(kErrFileUnreadable, std::string(name));
  std::vector<RelationFileLine> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    const std::string line = trim_text(std::string_view(content).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    const std::size_t blank = line.find_first_of(" \t");
    // A keyword standing alone on its line is accepted and gets an empty value.
    RelationFileLine l{fold_text(line.substr(0, blank)), blank == std::string::npos ? "" : trim_text(line.substr(blank))};
    if (std::find(known.begin(), known.end(), l.keyword) == known.end()) {
      show("Neznamy identifikator ", l.keyword);
      raise_error(kErrUnknownIdentifier, l.keyword);
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

// The first line with the keyword wins. A missing keyword and one without a value both give "", so
// callers cannot tell them apart.
std::string file_value(const std::vector<RelationFileLine>& lines, std::string_view keyword) {
  for (const auto& l : lines)
    if (l.keyword == keyword) return l.value;
  return {};
}

std::vector<std::string> file_values(const std::vector<RelationFileLine>& lines, std::string_view keyword) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.keyword == keyword) out.push_back(l.value);
  return out;
}

// Reads "a/b,c/d." as the pairs (a, b) and (c, d), both names folded; the closing period is
// optional. Each item is split at its first slash and needs text on both sides. A comma at the
// very end is accepted, but an empty item between two commas raises an error.
std::vector<std::pair<std::string, std::string>> parse_renames(std::string_view text) {
  std::string t = trim_text(text);
  if (!t.empty() && t.back() == '.') t.pop_back();
  std::vector<std::pair<std::string, std::string>> out;
  std::string_view rest = t;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string item = trim_text(rest.substr(0, comma));
    const std::size_t slash = item.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == item.size()) raise_error(kErrBadArguments, item);
    out.emplace_back(fold_text(trim_text(item.substr(0, slash))), fold_text(trim_text(item.substr(slash + 1))));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

// Only "relace" is required. Several "polozky" lines are joined with commas into one list and the
// pairs of all "prejmenuj" lines are collected, while for the other keywords the first line
// counts.
RelationStructure read_rvs(std::string_view name, std::string_view ext) {
  const auto lines = read_relation_file(name, ext, {"relace", "polozky", "vyber", "klice", "prejmenuj"});
  RelationStructure rs;
  rs.name = std::string(name);
  const std::string relation_line = file_value(lines, "relace");
  if (relation_line.empty()) raise_error(kErrBadArguments, rs.name);
  rs.relation_line = parse_relation_line(relation_line);
  for (const std::string& f : file_values(lines, "polozky")) rs.fields += (rs.fields.empty() ? "" : ",") + f;
  rs.selection = file_value(lines, "vyber");
  rs.keys = file_value(lines, "klice");
  for (const std::string& r : file_values(lines, "prejmenuj"))
    for (auto& p : parse_renames(r)) rs.renames.push_back(std::move(p));
  return rs;
}

// A blank list means every named field except those whose name starts with "#"; a given list is
// left to the relation to resolve.
std::vector<RelationField> structure_fields(const Relation& r, const std::string& list) {
  if (!trim_text(list).empty()) return r.field_list(list);
  std::vector<RelationField> out;
  for (const RelationField& f : r.fields())
    if (!f.name.empty() && f.name[0] != '#') out.push_back(f);
  return out;
}

namespace {

bool bit_field(const Field& f) { return f.type == 1 || f.type == 9; }

// Words a field takes in a laid-out record.
int field_words(const Field& f) {
  // Both cases round up to whole 16-bit words. For a bit field, format 14 with size 4 makes 18
  // bits and takes two words; other fields go by bytes, so 5 bytes take three words.
  if (bit_field(f)) return (f.format + f.size + 15) / 16;
  return static_cast<int>((field_bytes(f) + 1) / 2);
}

}  // namespace

// Lays the chosen fields one after another in a new record and remembers where each came from. Two
// fields of 2 and 1 words get positions 1 and 3, and with the status and checksum words the record
// has 5 words, 10 bytes.
VirtualLayout virtual_layout(const Relation& r, const std::vector<RelationField>& fields,
                             const std::vector<std::pair<std::string, std::string>>& renames) {
  VirtualLayout layout;
  StructureDef def;
  int word = 1;  // word 0 keeps the record status
  std::vector<std::string> names;
  for (const RelationField& rf : fields) {
    if (rf.descriptor.type >= 21) continue;  // groups and long texts stay in their tables
    std::string name = rf.name;
    // Each rename works on the name left by the one before it, so a/b followed by b/c turns a into
    // c.
    for (const auto& [from, to] : renames)
      if (from == name) name = to;
    // Names must be unique after renaming. The first field keeps the name and later ones are left
    // out, so the field order given by the caller decides which table supplies the value.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    FieldDef fd;
    fd.field = rf.descriptor;
    fd.field.name = name;
    fd.field.position = word;
    fd.field.index = -1;
    if (rf.descriptor.type == 9) fd.list = r.structure(rf.member).value_list(rf.index);
    // Each field takes at least one word and starts on a word of its own, even if bit fields
    // shared a word in their table.
    word += std::max(1, field_words(rf.descriptor));
    def.fields.push_back(std::move(fd));
    layout.sources.push_back(rf);
  }
  std::size_t longest = 2;
  for (const std::string& n : names) longest = std::max(longest, n.size());
  // The name width is counted in two-byte words and rounded up: a longest name of 7 characters
  // gives 4.
  def.name_words = static_cast<int>((longest + 1) / 2);
  def.record_words = static_cast<std::uint32_t>(word + 1);  // the last word holds the record checksum
  def.record_bytes = def.record_words * 2;
  def.fixed_bytes = def.record_bytes;
  def.user_fields = static_cast<int>(def.fields.size());
  layout.structure = build_structure(def);
  // fill_virtual_record pairs targets[i] with sources[i], so both lists must keep the order in
  // which the fields were laid out.
  for (int i = 0; i < layout.structure.user_field_count(); ++i) layout.targets.push_back(layout.structure.field(i));
  return layout;
}

// Copies the relation's current row into a record of this layout. The buffer must hold the
// structure's record_bytes() bytes. The status and checksum words are not written, and a field
// that cannot be stored keeps what the buffer held, so prepare the buffer first.
void fill_virtual_record(const Relation& r, const VirtualLayout& layout, std::uint8_t* record) {
  const std::uint32_t length = layout.structure.record_bytes();
  for (std::size_t i = 0; i < layout.sources.size(); ++i) {
    const RelationField& src = layout.sources[i];
    const Field& to = layout.targets[i];
    const TableFile* t = const_cast<Relation&>(r).table(src.member);
    // Raw bytes are copied only when the source really has a record in the same format. Bit
    // fields, dBase tables and members without a match go through value() and put_value() instead.
    const bool same_bytes = t && t->kind() != TableKind::dbase && !bit_field(to) && r.matched(src.member);
    if (same_bytes) {
      const std::uint32_t n = field_bytes(to);
      // The copy is made only if the field lies wholly inside both the source record and the
      // target record.
      const std::uint32_t from = static_cast<std::uint32_t>(src.descriptor.byte_offset());
      if (from + n <= r.record_length(src.member) && to.byte_offset() + n <= length)
        std::copy_n(r.record(src.member) + from, n, record + to.byte_offset());
      continue;
    }
    put_value(to, record, length, r.value(src));
  }
}

// Writes a header, one line per field and a closing "$". The header holds the record's words, "#"
// for a foreign table, "." for an odd byte length, and the name width in words. Fields of type 6
// and unnamed ones get no line.
std::string rdf_text(const Structure& s, bool foreign) {
  int longest = 2;
  for (int i = 0; i < s.user_field_count(); ++i) longest = std::max<int>(longest, static_cast<int>(s.field(i).name.size()));
  std::string out = std::to_string(s.record_words()) + (foreign ? " #" : "") + (s.record_bytes() % 2 ? " ." : "") + " " +
                    std::to_string((longest + 1) / 2) + "\r\n";
  char line[160];
  for (int i = 0; i < s.user_field_count(); ++i) {
    const Field f = s.field(i);
    if (f.type == 6 || f.name.empty()) continue;
    const std::string type = f.subtype && f.type != 9 ? std::to_string(f.type) + "/" + std::to_string(f.subtype)
                                                       : std::to_string(f.type);
    // Positions are written from 1, and decimals and format share one number: 2 decimals with
    // format 8 give 208.
    std::snprintf(line, sizeof line, "%s %s %d %d %d %d %d %d\r\n", f.name.c_str(), type.c_str(), f.position + 1,
                  f.decimals * 100 + f.format, f.size, f.suffix, f.width, f.layout);
    out += line;
    // A type 9 field is followed by a line with its value list: the number of entries, then each
    // code with its text in quotes.
    if (f.type == 9) {
      const auto list = s.value_list(i);
      out += std::to_string(list.size());
      for (const auto& [code, text] : list) out += " " + std::to_string(code) + " \"" + text + "\"";
      out += "\r\n";
    }
  }
  return out + "$\r\n";
}

// Finds out by trial instead of by a list of types: a field is numeric if field_num can read a
// number from an all-zero record.
bool numeric_field(const Field& f, std::uint32_t length) {
  const std::vector<std::uint8_t> zero(std::max<std::uint32_t>(length, 8));
  return field_num(f, zero.data(), static_cast<std::uint32_t>(zero.size())).has_value();
}

namespace {

// "d.m.yyyy" as a day number.
std::optional<std::int64_t> day_number(const std::string& text) {
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // The extra %c catches anything but blanks after the year, so "1.2.2024x" converts four items
  // and is refused.
  if (std::sscanf(text.c_str(), " %d.%d.%d %c", &d, &m, &y, &tail) != 3) return std::nullopt;
  if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1830) return std::nullopt;
  // Every month takes 31 numbers and every year 372, so 15.3.2024 gives 194*372 + 62 + 14 = 72244.
  // The numbers sort by date, but their differences are not calendar days.
  return std::int64_t(y - 1830) * 372 + (m - 1) * 31 + (d - 1);
}

}  // namespace

// Returns false when the value does not fit the field. Text for types 10 and 14 is read as a date,
// and blank text there stores 0; a number for these types takes the ordinary path below.
bool put_value(const Field& f, std::uint8_t* record, std::uint32_t length, const lang::Value& v) {
  if ((f.type == 10 || f.type == 14) && !v.is_number()) {
    const std::string t = trim_text(v.text);
    if (t.empty()) return set_number(f, record, length, Scaled{0, 0});
    const auto day = day_number(t);
    return day && set_number(f, record, length, Scaled{*day, 0});
  }
  if (numeric_field(f, length)) {
    lang::Num n = v.num;
    if (!v.is_number() && !number_of_text(v.text, n)) return false;
    // The number is stored in a copy first, so a refused value leaves the caller's record
    // unchanged.
    std::vector<std::uint8_t> copy(record, record + length);
    if (!set_field_num(f, copy.data(), length, n)) return false;
    std::copy(copy.begin(), copy.end(), record);
    return true;
  }
  std::string text = v.is_number() ? lang::number_text(v.num) : v.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Trailing blanks are already gone, so padding alone never makes a text too long. A text that is
  // still too long is refused, not cut.
  if (text.size() > field_bytes(f)) return false;
  return set_text(f, record, length, text);
}

void blank_record(const Structure& s, std::uint8_t* record, std::uint32_t length) {
  std::fill(record, record + length, 0);
  for (int i = 0; i < s.field_count(); ++i) {
    const Field f = s.field(i);
    // Zero bytes serve as the empty value of numeric fields only; the others get the blank form
    // that set_text writes for an empty text.
    if (!numeric_field(f, length)) set_text(f, record, length, "");
  }
}

lang::Value literal_value(std::string_view text) {
  const std::string t = trim_text(text);
  // Quotes keep digits as text: "12" in quotes is a text, while 12 without them becomes a number.
  // Anything that does not read as a number is also taken as text.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return lang::Value::of_text(t.substr(1, t.size() - 2));
  lang::Num n;
  if (!t.empty() && number_of_text(t, n)) return lang::Value::of(n);
  return lang::Value::of_text(t);
}

// Fields are compared pairwise in order. Subtype, suffix, width, layout and value lists are not
// compared, so structures that differ only there count as the same.
bool same_layout(const Structure& a, const Structure& b) {
  if (a.record_bytes() != b.record_bytes() || a.user_field_count() != b.user_field_count()) return false;
  for (int i = 0; i < a.user_field_count(); ++i) {
    const Field x = a.field(i), y = b.field(i);
    if (x.name != y.name || x.type != y.type || x.position != y.position || x.size != y.size || x.format != y.format ||
        x.decimals != y.decimals)
      return false;
  }
  return true;
}

// ---- output tables ----

TableOutput::TableOutput(std::string target_host, const Structure& structure, bool append)
    : target_(std::move(target_host)), structure_(structure) {
  // Appending to a table that does not exist yet turns into creating it.
  append_ = append && os::file_exists(target_);
  // When appending, the target's own structure replaces the one passed in, so records must be
  // filled by the structure held here.
  if (append_) structure_ = load_structure(target_, table_search_dirs()).structure;
  // Records are collected in a file beside the target, and the target is not written before
  // commit(). A leftover from an earlier run is removed first.
  temp_ = target_ + ".$$$";
  os::remove_file(temp_);
  table_ = TableFile::create(temp_, structure_, {.buffer_size = 1 << 20});
  blank_.assign(table_->record_length(), 0);
  // length() is taken from blank_, so blank_ must have its size before this call.
  blank_record(structure_, blank_.data(), length());
  record_ = blank_;
}

// Without a completed commit() the temporary file is discarded. table_ may already be empty if
// commit() failed midway, and errors from close() are swallowed because an exception leaving a
// destructor would end the program.
TableOutput::~TableOutput() {
  if (committed_) return;
  try {
    if (table_) table_->close();
  } catch (...) {
  }
  os::remove_file(temp_);
}

std::uint32_t TableOutput::length() const { return static_cast<std::uint32_t>(blank_.size()); }

void TableOutput::clear_buffer() { record_ = blank_; }

void TableOutput::add() {
  // The buffer is not reset here; call clear_buffer() before filling the next record if it should
  // start out blank.
  table_->append(record_.data());
  ++count_;
}

// Call this once, after the last add(): it releases table_, which both functions use. The
// temporary table is closed first so that its file is complete before it is read back or renamed.
void TableOutput::commit() {
  table_->close();
  table_.reset();
  if (append_) {
    auto from = TableFile::open(temp_);
    auto to = open_table_file(target_, OpenMode::read_write);
    std::vector<std::uint8_t> rec(from->record_length());
    // Records are copied by number from 1 until the first missing one, in the order they were
    // added.
    for (std::uint32_t n = 1; from->read(n, rec.data()) != kRecordMissing; ++n) to->append(rec.data());
    to->close();
    from->close();
    os::remove_file(temp_);
  } else if (!os::rename_file(temp_, target_)) {
    // committed_ is still false here, so the destructor removes the temporary file after a failed
    // rename.
    raise_error(kErrCannotWrite, os::utf8_to_internal(target_));
  }
  committed_ = true;
}

}  // namespace telun::data::modules
