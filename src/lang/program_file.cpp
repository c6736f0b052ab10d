// program_file.cpp — finding, reading and indexing program files for the interpreter.
#include "lang/program_file.h"

#include <algorithm>

#include "lang/compiled_codec.h"
#include "lang/source_text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Finds a program by name and turns its bytes into lines. open picks the file and from_bytes reads
// it: source goes through SourceText line by line, while compiled bytes are first decoded, then
// give a label table and the code that split_compiled cuts into lines. Compiled line offsets count
// from the start of the decoded bytes, and locate_offset relies on their rising order. Source
// labels are indexed at the first label_at call and again after append_line.
constexpr int kErrBadCompiled = 106;
constexpr unsigned char kLineEnd = 0x7F;

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool has_extension(std::string_view name) {
  // A dot before the last separator belongs to a directory, so `a.b\c` has no extension.
  const auto slash = name.find_last_of("\\/:");
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

bool has_directory(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

ProgramKind kind_of(std::string_view path) {
  // Without a dot, npos + 1 wraps to 0 and the whole path is compared as the extension.
  const std::string ext = lower_ascii(path.substr(std::min(path.size(), path.rfind('.') + 1)));
  if (ext == "cmp") return ProgramKind::cmp;
  if (ext == "crt") return ProgramKind::crt;
  return ProgramKind::source;
}

// Reads n bytes, lowest first; the caller makes sure that at + n lies within b.
std::uint32_t le(std::string_view b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

}  // namespace

std::string read_label(std::string_view text, std::size_t* after_colon) {
  std::size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (p >= text.size() || text[p] != '.') return {};
  // Name bytes are compared unsigned, so letters above 127 belong to the name. `.Abc: x` gives
  // `abc` with column 5.
  const std::size_t start = ++p;
  while (p < text.size() && (static_cast<unsigned char>(text[p]) >= '0' || text[p] == '$') && text[p] != ':') ++p;
  if (p == start || p >= text.size() || text[p] != ':') return {};
  // ".x:=" is an assignment-like text, not a label.
  if (p + 1 < text.size() && text[p + 1] == '=') return {};
  // Written only when a label is found; index_labels sets 0 beforehand for the other lines.
  if (after_colon) *after_colon = p + 1;
  return lower_ascii(text.substr(start, p - start));
}

std::unique_ptr<Program> Program::terminal() {
  auto p = std::make_unique<Program>();
  p->name_ = "TI:";
  p->kind_ = ProgramKind::terminal;
  return p;
}

void Program::append_line(std::string text) {
  ProgramLine line;
  line.text = std::move(text);
  line.number = static_cast<int>(lines_.size()) + 1;
  lines_.push_back(std::move(line));
  labels_indexed_ = false;
}

std::unique_ptr<Program> Program::from_bytes(std::string name, ProgramKind kind, std::string bytes) {
  auto p = std::make_unique<Program>();
  p->name_ = std::move(name);
  p->kind_ = kind;
  if (kind == ProgramKind::source) {
    SourceText reader(bytes);
    std::string text;
    while (reader.next_line(text)) p->append_line(text);
    return p;
  }
  if (kind == ProgramKind::cmp) {
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes.back()) != kCmpTrailerMark) raise_error(kErrBadCompiled, p->name_);
    // The last three bytes are the key, low byte first, and the mark. They are cut off before the
    // rest is unscrambled.
    const auto key = static_cast<std::uint16_t>(le(bytes, bytes.size() - 3, 2));
    bytes.resize(bytes.size() - 3);
    scramble_cmp(bytes, key);
  } else {
    untransform_crt(bytes);
  }
  if (bytes.size() < 4) raise_error(kErrBadCompiled, p->name_);
  const std::uint32_t table = le(bytes, 0, 4);
  // Subtracting on this side keeps a huge table size from overflowing the sum 4 + table.
  if (table > bytes.size() - 4) raise_error(kErrBadCompiled, p->name_);
  // An entry is a length byte, n name bytes, flags, one byte passed over, a 2-byte line and a
  // 3-byte offset: n + 8 bytes. With n = 3 the flags are at 4, the line at 6, the offset at 8 and
  // the next entry at 11.
  for (std::size_t at = 4; at < 4 + table;) {
    const std::size_t n = static_cast<unsigned char>(bytes[at]);
    if (at + n + 8 > 4 + table) raise_error(kErrBadCompiled, p->name_);
    LabelEntry e;
    e.name = bytes.substr(at + 1, n);
    e.flags = static_cast<std::uint8_t>(bytes[at + 1 + n]);
    e.line = static_cast<int>(le(bytes, at + n + 3, 2));
    e.offset = le(bytes, at + n + 5, 3);
    p->labels_.push_back(std::move(e));
    at += n + 8;
  }
  p->split_compiled(std::string_view(bytes).substr(4 + table), 4 + table);
  return p;
}

void Program::split_compiled(std::string_view code, std::uint32_t base) {
  enum class Raw { none, module, data, menu, table };
  // Carries over from line to line: after certain statements the following lines are data without
  // class bytes, until the end that belongs to that kind.
  Raw raw = Raw::none;
  std::string_view table_end;
  std::size_t pos = 0;
  while (pos < code.size()) {
    ProgramLine line;
    line.offset = base + static_cast<std::uint32_t>(pos);
    line.number = static_cast<int>(lines_.size()) + 1;
    const unsigned char first = static_cast<unsigned char>(code[pos]);
    std::size_t from = pos;
    // Done before the line is cut, so the line that ends a module is itself handled as a
    // statement.
    if (raw == Raw::module && first <= 31) raw = Raw::none;
    // A resolved jump carries a 24-bit offset that may hold the line-end byte.
    const bool jump = raw == Raw::none && (first == 28 || first == 29 || first == 30);
    std::size_t scan = jump ? std::min(code.size(), pos + 4) : pos;
    // The last line may lack its line-end byte; find then gives npos and the line runs to the end
    // of the code.
    const std::size_t end = std::min(code.size(), code.find(static_cast<char>(kLineEnd), scan));
    line.text = std::string(code.substr(from, end - from));
    pos = end + 1;
    if (raw != Raw::none) {
      line.raw = true;
      // Only the closing line of a data block becomes an ordinary statement again; the closing
      // lines of menus and tables stay raw.
      if (raw == Raw::data && line.text == "\x1f") line.raw = false, raw = Raw::none;
      else if (raw == Raw::menu && !line.text.empty() && line.text[0] == '$') raw = Raw::none;
      else if (raw == Raw::table && lower_ascii(line.text).starts_with(table_end)) raw = Raw::none;
    } else if (line.text.size() >= 2) {
      // The statement that opens a block is not raw itself; the change takes effect from the next
      // line.
      const unsigned char cls = first, c = static_cast<unsigned char>(line.text[1]);
      if (cls == 4) raw = Raw::module;
      else if (cls == 31) raw = Raw::data;
      else if ((cls == 6 && c == 39) || (cls == 3 && (c == 40 || c == 59))) raw = Raw::menu;
      else if (cls == 3 && c == 37) raw = Raw::table, table_end = ".etb";
      else if (cls == 3 && c == 47) raw = Raw::table, table_end = ".epl";
    }
    lines_.push_back(std::move(line));
  }
}

bool Program::locate_offset(std::uint32_t offset, std::size_t& index, std::size_t& column) const {
  // Finds the first line starting after the offset; the one before it holds the offset. With lines
  // at 20 and 30, offset 25 gives the line at 20 and column 5.
  auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                             [](std::uint32_t off, const ProgramLine& l) { return off < l.offset; });
  if (it == lines_.begin()) return false;
  --it;
  index = static_cast<std::size_t>(it - lines_.begin());
  column = offset - it->offset;
  // A column equal to the text's size is the line-end byte and is still accepted.
  if (column > it->text.size()) return false;
  return true;
}

void Program::index_labels() {
  source_labels_.assign(lines_.size(), {});
  label_columns_.assign(lines_.size(), 0);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::size_t after = 0;
    source_labels_[i] = read_label(lines_[i].text, &after);
    label_columns_[i] = static_cast<std::uint32_t>(after);
  }
  labels_indexed_ = true;
}

const std::string& Program::label_at(std::size_t index, std::size_t* after_colon) {
  if (!labels_indexed_ || source_labels_.size() != lines_.size()) index_labels();
  if (after_colon) *after_colon = label_columns_[index];
  return source_labels_[index];
}

std::unique_ptr<Program> Program::open(std::string_view name, bool prefer_compiled) {
  if (name == "TI:" || name == "ti:") return terminal();
  std::vector<std::string> candidates;
  const std::string given(name);
  if (has_extension(given)) {
    candidates.push_back(given);
  } else {
    static const char* kSource[] = {".cmd", ".prj", ".prg", ".cmp"};
    static const char* kCompiled[] = {".cmp", ".cmd", ".prj", ".prg"};
    for (const char* ext : prefer_compiled ? kCompiled : kSource) candidates.push_back(given + ext);
  }
  std::vector<std::string> dirs = {""};
  if (!has_directory(given))
    for (const auto& d : shell::search_directories()) dirs.push_back(d);
  // Directories are the outer loop, so a file with a less preferred extension in an earlier
  // directory wins over a preferred one in a later directory.
  for (const auto& dir : dirs) {
    for (const auto& candidate : candidates) {
      const std::string path = os::host_path(os::internal_to_utf8(dir + candidate));
      std::string bytes;
      if (os::is_directory(path) || !os::read_file(path, bytes)) continue;
      // The kind comes from the candidate with its extension, while the program keeps the name as
      // given. The first readable file decides: if it is damaged, error 106 is raised and no
      // further candidate is tried.
      return from_bytes(given, kind_of(candidate), std::move(bytes));
    }
  }
  return nullptr;
}

}  // namespace telun::lang
