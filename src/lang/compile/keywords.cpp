// keywords.cpp — sets up the keyword table from its embedded text and looks lines up in it.
#include "lang/compile/keywords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace telun::lang {
namespace {

constexpr std::string_view kTableText =
#include "lang/compile/keywords_tbl.inc"
    ;

constexpr std::size_t kMaxKeywordLength = 32;

// `~` stands for a backslash unless a `=` or `~` follows it; such a pair is kept as written.
std::string expand_marks(std::string_view raw, bool& alone) {
  alone = !raw.empty() && raw.back() == '^';
  if (alone) raw.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '~') {
      if (i + 1 < raw.size() && (raw[i + 1] == '=' || raw[i + 1] == '~')) {
        out += raw[i];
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
    std::string_view after = line.substr(r1.ptr - line.data() + 1);
    auto r2 = std::from_chars(after.data(), after.data() + after.size(), code);
    std::string_view text = after.substr(r2.ptr - after.data() + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    Keyword kw;
    kw.text = expand_marks(text, kw.alone);
    kw.cls = static_cast<std::uint8_t>(cls);
    kw.code = static_cast<std::uint8_t>(code);
    if (kw.text.empty() || kw.text.size() > kMaxKeywordLength) throw std::logic_error("bad keyword table line");
    table.entries.push_back(std::move(kw));
  }
  // Of equal texts (an option name that is also a shell command) the command comes first, so
  // a statement finds the command and a class-restricted search finds the option.
  std::stable_sort(table.entries.begin(), table.entries.end(), [](const Keyword& a, const Keyword& b) {
    if (a.text != b.text) return a.text < b.text;
    return (a.cls == 7) < (b.cls == 7);
  });
  return table;
}

const Table& table() {
  static const Table t = build_table();
  return t;
}

bool ends_word(std::string_view text, std::size_t pos) {
  return pos >= text.size() || text[pos] == ' ' || text[pos] == ',' || text[pos] == ';';
}

unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

bool begins_with_word(std::string_view text, std::string_view word) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ascii_lower(text[i]) != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

std::span<const Keyword> keyword_table() { return table().entries; }

// Walks the sorted table one character at a time: the entries that share the first L
// characters of the text form one range, which the next character narrows by binary
// search. An entry that is exactly those L characters is a match; the longest one wins.
const Keyword* match_keyword(std::string_view text, int only_class) {
  const auto& entries = table().entries;
  std::size_t lo = 0, hi = entries.size();
  const Keyword* best = nullptr;
  const std::size_t n = std::min(text.size(), kMaxKeywordLength);
  for (std::size_t len = 1; len <= n && lo < hi; ++len) {
    const auto c = ascii_lower(text[len - 1]);
    while (lo < hi && entries[lo].text.size() < len) ++lo;  // the shorter ones sort first
    auto char_at = [len](const Keyword& k) { return static_cast<unsigned char>(k.text[len - 1]); };
    auto first = std::lower_bound(entries.begin() + lo, entries.begin() + hi, c,
                                  [&](const Keyword& k, unsigned char v) { return char_at(k) < v; });
    auto last = std::upper_bound(first, entries.begin() + hi, c,
                                 [&](unsigned char v, const Keyword& k) { return v < char_at(k); });
    lo = first - entries.begin();
    hi = last - entries.begin();
    for (std::size_t i = lo; i < hi && entries[i].text.size() == len; ++i) {
      const Keyword& kw = entries[i];
      if (only_class >= 0 && kw.cls != only_class) continue;
      if (kw.alone && !ends_word(text, len)) continue;
      best = &kw;
      break;
    }
  }
  return best;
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
      if (bang && kw->cls == 6 && kw->code == 57) result.cls = 1, result.code = 2;   // !.break
      else if (bang && kw->cls == 8 && kw->code == 1) result.cls = 6, result.code = 43;  // !.test
      return result;
    }
  }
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
    result.code = static_cast<std::uint8_t>(ascii_lower(body[0]) - 'a');
    result.args_start = pos + 1;
  }
  return result;
}

}  // namespace telun::lang
