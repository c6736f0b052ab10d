// keywords.cpp — sets up the keyword table from its embedded text and looks lines up in it.
#include "lang/keywords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace telun::lang {
namespace {

// Turns the embedded keyword text into a sorted list and looks statement texts up in it. The list
// is built on the first call of table() and then shared unchanged by later lookups. match_keyword
// searches it for the longest entry that begins a text, and classify_statement uses that entry to
// give a line its class, code and start of arguments, after ruling out assignments.
constexpr std::string_view kTableText =
#include "lang/keywords_tbl.inc"
    ;

constexpr std::size_t kMaxKeywordLength = 32;

// `~` stands for a backslash unless a `=` or `~` follows it; such a pair is kept as written.
std::string expand_marks(std::string_view raw, bool& alone) {
  // A closing `^` is a mark and not part of the text: it sets alone, which match_keyword checks
  // later.
  alone = !raw.empty() && raw.back() == '^';
  if (alone) raw.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '~') {
      if (i + 1 < raw.size() && (raw[i + 1] == '=' || raw[i + 1] == '~')) {
        out += raw[i];
        // The second character is consumed with the first, so `~~~` gives `~~` and then a
        // backslash for the last one.
        out += raw[++i];
      } else {
        out += '\\';
      }
    } else {
      out += raw[i];
    }
  }
  return out;
}

struct Table {
  std::vector<Keyword> entries;
  // Tells match_keyword which lengths occur, so it can skip a search for the others. The extra
  // element makes length 32 itself a valid index.
  std::array<bool, kMaxKeywordLength + 1> has_length{};
};

Table build_table() {
  Table table;
  std::string_view rest = kTableText;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    int cls = 0, code = 0;
    auto r1 = std::from_chars(line.data(), line.data() + line.size(), cls);
    // The + 1 steps over the single separator after the number; a line that ends right at the
    // number makes substr throw std::out_of_range. A line `3 12 ".ab"` gives class 3, code 12 and
    // text `.ab`.
    std::string_view after = line.substr(r1.ptr - line.data() + 1);
    auto r2 = std::from_chars(after.data(), after.data() + after.size(), code);
    std::string_view text = after.substr(r2.ptr - after.data() + 1);
    // Quotes go before expand_marks runs, so a `^` just inside the closing quote still counts as
    // the mark.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    Keyword kw;
    kw.text = expand_marks(text, kw.alone);
    kw.cls = static_cast<std::uint8_t>(cls);
    kw.code = static_cast<std::uint8_t>(code);
    // Checked before the length is used as an index into has_length.
    if (kw.text.empty() || kw.text.size() > kMaxKeywordLength) throw std::logic_error("bad keyword table line");
    table.has_length[kw.text.size()] = true;
    table.entries.push_back(std::move(kw));
  }
  // Of equal texts (an option name that is also a shell command) the command comes first, so
  // a statement finds the command and a class-restricted search finds the option.
  std::stable_sort(table.entries.begin(), table.entries.end(), [](const Keyword& a, const Keyword& b) {
    // Must stay the same order as the one lower_bound uses in match_keyword, or the binary search
    // misses entries.
    if (a.text != b.text) return a.text < b.text;
    return (a.cls == 7) < (b.cls == 7);
  });
  return table;
}

const Table& table() {
  // Entries do not change after this, so the pointers match_keyword returns stay valid.
  static const Table t = build_table();
  return t;
}

bool ends_word(std::string_view text, std::size_t pos) {
  return pos >= text.size() || text[pos] == ' ' || text[pos] == ',' || text[pos] == ';';
}

unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

std::span<const Keyword> keyword_table() { return table().entries; }

const Keyword* match_keyword(std::string_view text, int only_class) {
  const Table& t = table();
  char lowered[kMaxKeywordLength];
  std::size_t n = std::min(text.size(), kMaxKeywordLength);
  // Only the input is lowered, so a table text with capital ASCII letters could not match.
  for (std::size_t i = 0; i < n; ++i) lowered[i] = static_cast<char>(ascii_lower(text[i]));
  // Longest first, so a short keyword does not hide a longer one that begins with it.
  for (std::size_t len = n; len > 0; --len) {
    if (!t.has_length[len]) continue;
    std::string_view key(lowered, len);
    auto it = std::lower_bound(t.entries.begin(), t.entries.end(), key,
                               [](const Keyword& k, std::string_view s) { return k.text < s; });
    for (; it != t.entries.end() && it->text == key; ++it) {
      if (only_class >= 0 && it->cls != only_class) continue;
      // A keyword marked alone has to end at a blank, `,`, `;` or the end of the text; otherwise
      // the search goes on, down to shorter keywords.
      if (it->alone && !ends_word(text, len)) continue;
      return &*it;
    }
  }
  return nullptr;
}

StatementClass classify_statement(std::string_view line) {
  StatementClass result;
  std::size_t pos = 0;
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  const bool bang = line.size() - pos >= 2 && line[pos] == '!' && line[pos + 1] == '.';
  const std::size_t start = bang ? pos + 1 : pos;
  result.keyword_start = start;
  const Keyword* kw = match_keyword(line.substr(start));
  if (kw) {
    std::size_t after = start + kw->text.size();
    bool assignment = false;
    const char first = line[pos];
    // Without one of these leading characters the matched word may be a variable's name, so `:=`
    // after it makes the line an assignment. A plain `=` does so only for keywords not marked
    // alone.
    if (first != '.' && first != '!' && first != ';') {
      std::size_t p = after;
      while (p < line.size() && is_blank(line[p])) ++p;
      if (line.substr(p, 2) == ":=") assignment = true;
      else if (!kw->alone && p < line.size() && line[p] == '=') assignment = true;
    }
    if (!assignment) {
      result.cls = kw->cls;
      result.code = kw->code;
      result.keyword = kw;
      result.args_start = after;
      // Only class and code change here; keyword and args_start still belong to the entry without
      // the `!`.
      if (bang && kw->cls == 6 && kw->code == 57) result.cls = 1, result.code = 2;   // !.break
      else if (bang && kw->cls == 8 && kw->code == 1) result.cls = 6, result.code = 43;  // !.test
      return result;
    }
  }
  // No keyword, or an assignment: the start goes back to the first nonblank character, including a
  // `!` skipped above.
  result.keyword_start = pos;
  result.args_start = pos;
  result.dot_unknown = !kw && (line.substr(pos, 1) == "." || bang);
  std::string_view body = line.substr(pos);
  while (!body.empty() && is_blank(body.back())) body.remove_suffix(1);
  if (body == "%") {
    result.code = kPercentLine;
    result.args_start = line.size();
  } else if (body.size() == 2 && body[1] == ':' &&
             ((body[0] >= 'a' && body[0] <= 'z') || (body[0] >= 'A' && body[0] <= 'Z'))) {
    // A lone letter and colon: `B:` gives code 1, with args_start at the colon.
    result.code = static_cast<std::uint8_t>(ascii_lower(body[0]) - 'a');
    result.args_start = pos + 1;
  }
  return result;
}

}  // namespace telun::lang
