// keywords.cpp — the keyword table as the build made it, and the lookup of lines in it.
#include "lang/compile/keywords.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "lang/compile/keyword_ids.h"

namespace telun::lang {
namespace {

// The rows as the build made them of keywords.tbl, already sorted for matching.
struct Row {
  const char* text;
  std::uint8_t cls, code;
  bool alone;
};
constexpr Row kRows[] = {
#include "lang/compile/keyword_rows.inc"
};

struct Table {
  std::vector<Keyword> entries;
};

Table build_table() {
  Table table;
  table.entries.reserve(std::size(kRows));
  for (const Row& r : kRows) table.entries.push_back({r.text, r.cls, r.code, r.alone});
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
  const std::size_t n = std::min(text.size(), kLongestKeyword);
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
      if (const auto meaning = bang ? command_traits(kw->cls, kw->code).bang : 0) {  // !.break, !.test
        result.cls = static_cast<std::uint8_t>(meaning >> 8);
        result.code = static_cast<std::uint8_t>(meaning & 0xFF);
      }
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
