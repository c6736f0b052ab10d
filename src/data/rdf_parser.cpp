// rdf_parser.cpp — the ".rdf" text syntax: header line, field lines, value lists, computed
// item lines and the closing `$` line.
#include "data/rdf_parser.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/computed_items.h"
#include "data/field_types.h"
#include "data/table_settings.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Turns definition text into a StructureDef in one forward pass over its lines. The header line
// comes first because its name width and flags decide how the field lines are read. Value lists
// and computed items take their further lines from the same Lines cursor, so the main loop next
// sees the line after them. Group totals are known only at the end, so a second pass puts them
// into the fields before system fields are added. Bad input leaves through raise_error, with no
// partial result.
constexpr unsigned char kQuoteAc = 0xAC;

class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // Returns views into the caller's text, which must outlive them. A final newline yields no extra
  // empty line, and an unterminated last line is still returned.
  std::optional<std::string_view> next() {
    if (pos_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == 0x1A)) line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

void skip_separators(std::string_view s, std::size_t& i) {
  while (i < s.size() && is_separator(s[i])) ++i;
}

// Accumulation stops once the value reaches 100000000, so at most 999999999 is returned, which
// fits a 32-bit long; further digits stay unread at `i`. On failure `i` may already have passed
// separators and a sign.
std::optional<long> read_number(std::string_view s, std::size_t& i) {
  skip_separators(s, i);
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  const std::size_t start = i;
  long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000) v = v * 10 + (s[i++] - '0');
  if (i == start) return std::nullopt;
  return negative ? -v : v;
}

void parse_header_line(std::string_view line, StructureDef& def, bool& plus, bool& tilde, int& levels, int& shift) {
  std::size_t i = 0;
  const auto n = read_number(line, i);
  if (!n || *n <= 0) raise_error(kErrFieldLine, std::string(line));
  bool odd = false, name_given = false, name_mode = false;
  int name_words = 1;
  while (i < line.size()) {
    const char c = line[i];
    if (is_separator(c)) { ++i; continue; }
    if (c == '#') { def.flags |= sf::kForeign; ++i; }
    else if (c == '.') { odd = true; ++i; }
    else if (c >= '0' && c <= '9') { name_words = int(*read_number(line, i)); name_given = true; }
    else if (c == '!') { def.flags |= sf::kIndexedNames; ++i; }
    else if (c == '+') { plus = true; ++i; }
    else if (c == '~') { tilde = true; ++i; }
    else if (c == '&') { name_mode = true; ++i; }
    else if (c == '/') {
      // One digit after the slash gives the directory levels and a following "/3" the shift:
      // "/5/3" sets 5 and 3. Without a digit the levels are 4, and the character after the slash
      // is consumed all the same.
      ++i;
      levels = (i < line.size() && line[i] >= '1' && line[i] <= '9') ? line[i] - '0' : 4;
      if (i < line.size()) ++i;
      if (i + 1 < line.size() && line[i] == '/' && line[i + 1] == '3') { shift = 3; i += 2; }
    } else {
      raise_error(kErrFieldLine, std::string(line));
    }
  }
  (void)name_given;
  if (name_words < 1 || name_words > 40) raise_error(kErrFieldLine, std::string(line));
  if (plus) def.flags |= sf::kSystemFieldsPlus;
  else if (tilde) def.flags |= sf::kSystemFieldsTilde;
  if ((plus || tilde) && name_words < 2) name_words = 2;
  def.name_words = name_words;
  def.record_words = std::uint32_t(*n);
  // The length is given in words, and a `.` takes one byte off: "50." means 50 words but 99 bytes.
  def.record_bytes = std::uint32_t(odd ? 2 * *n - 1 : 2 * *n);
  if (name_mode) def.directory |= 1 << 9;
}

// One quoted or space-delimited value-list text.
std::string read_list_text(std::string_view s, std::size_t& i) {
  skip_separators(s, i);
  std::string text;
  // The cast matters where char is signed: a byte of 0xAC would then be negative and never equal
  // the constant. A quoted text with no closing quote runs to the end of the line.
  if (i < s.size() && (s[i] == '"' || s[i] == '@' || static_cast<unsigned char>(s[i]) == kQuoteAc)) {
    const char quote = s[i++];
    while (i < s.size() && s[i] != quote) text.push_back(s[i++]);
    if (i < s.size()) ++i;
  } else {
    while (i < s.size() && !is_separator(s[i])) text.push_back(s[i++]);
  }
  // An opening `@` was consumed as a quote, so this one can only come from inside quotes: "@bc"
  // becomes a blank followed by bc.
  if (!text.empty() && text[0] == '@') text[0] = ' ';
  return text;
}

void parse_value_list(Lines& lines, FieldDef& fd) {
  auto line = lines.next();
  if (!line) raise_error(kErrStructureEnd);
  std::size_t i = 0;
  const auto count = read_number(*line, i);
  if (!count || *count < 0 || *count > 4096) raise_error(kErrFieldLine, std::string(*line));
  for (long e = 0; e < *count; ++e) {
    skip_separators(*line, i);
    // Only the start of an entry may move to a further line, and blank lines are passed over. A
    // code and its text must share a line, or the text is taken as empty.
    while (i >= line->size()) {  // the list may go on over further lines
      line = lines.next();
      if (!line) raise_error(kErrStructureEnd);
      i = 0;
      skip_separators(*line, i);
    }
    const auto code = read_number(*line, i);
    if (!code) raise_error(kErrFieldLine, std::string(*line));
    std::string text = read_list_text(*line, i);
    // Every text gets exactly the field width: at width 3, A is padded with two blanks and ABCD is
    // cut to ABC.
    text.resize(std::size_t(fd.field.width), ' ');
    fd.list.emplace_back(int(*code), std::move(text));
  }
}

// Name, optional [index], then seven numbers. Returns false when an index ends the list.
bool parse_field_line(std::string_view line, const StructureDef& def, FieldDef& fd) {
  const bool indexed = def.flags & sf::kIndexedNames;
  const std::size_t max_name = std::size_t(def.name_words) * 2;
  std::size_t i = 0;
  while (i < line.size() && i < max_name && line[i] != ' ' && line[i] != '[') fd.field.name.push_back(line[i++]);
  if (i < line.size() && line[i] == '[') {
    // Without indexed names a bracket closes the definition just as the `$` line does, and nothing
    // after it is read.
    if (!indexed) return false;
    ++i;
    const auto index = read_number(line, i);
    if (!index || i >= line.size() || line[i] != ']') raise_error(kErrFieldLine, std::string(line));
    fd.field.index = int(*index);
    ++i;
  }
  // The name loop stops at the width limit, so a longer name fails here: with one name word, ABC
  // stops at C, which is not a blank.
  if (fd.field.name.empty() || i >= line.size() || line[i] != ' ') raise_error(kErrFieldLine, std::string(line));
  long v[7];
  int subtype = 0;
  for (int k = 0; k < 7; ++k) {
    const auto n = read_number(line, i);
    if (!n) raise_error(kErrFieldLine, std::string(line));
    v[k] = *n;
    // Only the first number, the type, may carry a subtype, and the slash must follow it directly.
    if (k == 0 && i < line.size() && line[i] == '/') {
      ++i;
      const auto s = read_number(line, i);
      if (!s) raise_error(kErrFieldLine, std::string(line));
      subtype = int(*s);
    }
  }
  skip_separators(line, i);
  if (i != line.size()) raise_error(kErrFieldLine, std::string(line));
  int type = int(v[0]);
  // Must precede the range check, which rejects types above 31.
  if (type == 32) { type = kDate14; subtype = 1; }
  if (type < 0 || type > 31 || subtype < 0 || subtype > 63 || v[1] < 1 || v[1] > 65535 || v[2] < 0 ||
      v[3] < 0 || v[3] > 0x7FF || v[5] < 0 || v[5] > 65535)
    raise_error(kErrFieldLine, std::string(line));
  Field& f = fd.field;
  f.type = type;
  f.subtype = subtype;
  // Positions count from 1 in the text and from 0 in the field.
  f.position = int(v[1] - 1);
  // The third number packs two values, decimals in the hundreds and format in the rest: 203 gives
  // decimals 2 and format 3. Each is cut to five bits.
  f.decimals = (type == kUnsignedBits && subtype == 1) ? 0 : int(v[2] / 100) & 0x1F;
  f.format = int(v[2] % 100) & 0x1F;
  f.size = int(v[3]);
  // Negative numbers are accepted here and wrap to 16 bits: -1 is kept as 65535.
  f.suffix = int(v[4]) & 0xFFFF;
  f.width = int(v[5]);
  f.layout = int(v[6]) & 0xFFFF;
  fd.code_page = (def.flags >> 12) & 0xF;
  return true;
}

}  // namespace

StructureDef parse_rdf_definition(std::string_view text) {
  StructureDef def;
  Lines lines(text);
  auto header = lines.next();
  while (header && header->find_first_not_of(" \t") == std::string_view::npos) header = lines.next();
  if (!header) raise_error(kErrStructureEnd);
  bool plus = false, tilde = false;
  int levels = 4, shift = 2;
  parse_header_line(*header, def, plus, tilde, levels, shift);
  // Levels take the low five bits and the shift the bits above: the defaults 4 and 2 give 68. The
  // value reaches the definition only if a group or long field turns up.
  const std::uint16_t directory_options = std::uint16_t(levels | (shift << 5));

  std::uint32_t group_count = 0, group_bytes = 0;
  bool ended = false;
  while (auto line = lines.next()) {
    if (!line->empty() && (*line)[0] == '$') { ended = true; break; }
    if (line->find_first_not_of(" \t") == std::string_view::npos) continue;
    FieldDef fd;
    if (!parse_field_line(*line, def, fd)) { ended = true; break; }
    Field& f = fd.field;
    if (f.type == kValueList) {
      // A width of zero means that no list follows in the text, so reading one here would swallow
      // the next field lines.
      if (f.width != 0) parse_value_list(lines, fd);
      else fd.shares_previous_list = true;
    } else if (f.type == kComputed) {
      // The next line is the expression whatever it holds, even if it is blank or begins with `$`.
      const auto expr = lines.next();
      if (!expr) raise_error(kErrStructureEnd);
      fd.expression = std::string(*expr);
      fd.compiled = compile_computed_item(fd.expression, f.subtype, f.decimals);
    }
    if (f.type == kGroupText) {
      if (!def.first_group) {
        def.first_group = std::uint16_t(f.position);
        // Only the low byte is replaced, which keeps bit 9 as the header line may have set it.
        def.directory = std::uint16_t((def.directory & ~0xFF) | directory_options);
      }
      // An indexed group counts once per element, one without an index once: index 3 and width 10
      // add 3 to the count and 30 to the bytes.
      const std::uint32_t count = std::uint32_t(std::max(1, f.index));
      group_count += count;
      group_bytes += std::uint32_t(f.width) * count;
    } else if (f.type > kGroupText) {
      if (!def.first_long) {
        def.first_long = std::uint16_t(f.position);
        def.directory = std::uint16_t((def.directory & ~0xFF) | directory_options);
      }
      ++def.long_count;
    }
    def.fields.push_back(std::move(fd));
  }
  if (!ended) raise_error(kErrStructureEnd);

  // What is left beside the groups, rounded down to an even number and never below zero: 99 bytes
  // with 30 in groups leave 68.
  def.fixed_bytes = (def.record_bytes > group_bytes ? def.record_bytes - group_bytes : 0) & ~1u;
  for (FieldDef& fd : def.fields) {
    Field& f = fd.field;
    if (f.type == kNumber16) { f.type = kNumber; f.aux = 1; }
    else if (f.type == kType19) f.aux = std::uint32_t(f.position + 100);
    else if (f.type == kGroupText) {
      // Each group field carries the totals of all groups, not its own: first position in the low
      // 16 bits, bytes above them. This is why it waits until the last field is read.
      f.aux = def.first_group + (group_bytes << 16);
      f.size = int(group_count & 0x7FF);
    }
  }
  // Taken before system fields are appended, so it counts only fields from the text.
  def.user_fields = int(def.fields.size());
  // The setting applies only when the header asked for neither kind. The record then grows by 10
  // words, and the flag must be set before the test below, which adds the fields.
  if (!(def.flags & (sf::kSystemFieldsPlus | sf::kSystemFieldsTilde)) && settings().system_fields == 2) {
    def.flags |= sf::kSystemFieldsTilde;
    def.record_words += 10;
    def.record_bytes += 20;
    def.fixed_bytes += 20;
  }
  if (def.flags & (sf::kSystemFieldsPlus | sf::kSystemFieldsTilde)) add_system_fields(def);
  return def;
}

Structure parse_rdf(std::string_view text) { return build_structure(parse_rdf_definition(text)); }

}  // namespace telun::data
