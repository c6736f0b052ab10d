// form_definition.cpp — the option strings and the item lines of a form definition.
#include "data/views/form_definition.h"

#include <cctype>

namespace telun::data::views {
namespace {

// Turns the text lines of a form definition into option slots and items. parse_form_definition
// takes the first line as the form's options and later lines as items, using small readers that
// share a position p and move it past what they take. The option part of a line goes to
// parse_options, which finds the slot of each mnemonic in a string of letter pairs. The first
// error ends the parse with its number and the offending text, and out then holds what was read
// before it.
bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }

void skip_blanks(std::string_view s, std::size_t& p) {
  while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A quoted text at p ("" inside stands for one quote); false when p holds none or it is open.
bool quoted(std::string_view s, std::size_t& p, std::string& out) {
  skip_blanks(s, p);
  if (p >= s.size() || s[p] != '"') return false;
  out.clear();
  // The text "a""b" gives a"b, and p ends just past the closing quote.
  for (++p; p < s.size(); ++p) {
    if (s[p] != '"') {
      out += s[p];
    } else if (p + 1 < s.size() && s[p + 1] == '"') {
      out += '"';
      ++p;
    } else {
      ++p;
      return true;
    }
  }
  return false;
}

bool integer(std::string_view s, std::size_t& p, int& out) {
  skip_blanks(s, p);
  const std::size_t start = p;
  // No more digits are taken once v reaches 100000, so v is at most 999999; digits left over after
  // a row or column then fail at the comma that must follow.
  long v = 0;
  while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && v < 100000) v = v * 10 + (s[p++] - '0');
  out = static_cast<int>(v);
  return p > start;
}

bool comma(std::string_view s, std::size_t& p) {
  skip_blanks(s, p);
  if (p < s.size() && s[p] == ',') {
    ++p;
    return true;
  }
  return false;
}

std::string word(std::string_view s, std::size_t& p) {
  skip_blanks(s, p);
  std::string out;
  while (p < s.size() && !separator(s[p]) && s[p] != '"') out += s[p++];
  return out;
}

}  // namespace

int option_slot(std::string_view table, std::string_view mnemonic) {
  if (mnemonic.size() != 2) return -1;
  const char a = lower(mnemonic[0]), b = lower(mnemonic[1]);
  // Steps by two, so a pair matches only at an even place: in "qdjpnu" the mnemonic "nu" gives
  // slot 2 and "dj" gives -1. Only the mnemonic is folded, so the table must be in lower case.
  for (std::size_t i = 0; i + 1 < table.size(); i += 2)
    if (table[i] == a && table[i + 1] == b) return static_cast<int>(i / 2);
  return -1;
}

bool parse_options(std::string_view text, std::string_view table, OptionSlots& out, std::string& bad) {
  const std::size_t count = table.size() / 2;
  // The slots get their full size even for an empty text, because callers index them without a
  // check.
  out.value.assign(count, 0);
  out.given.assign(count, false);
  // The form table has neither pair, so both are -1 there and the hook branch below applies to
  // items only.
  const int go = option_slot(table, "go"), ca = option_slot(table, "ca");
  std::size_t p = 0;
  while (p < text.size()) {
    if (separator(text[p])) {
      ++p;
      continue;
    }
    std::size_t end = p;
    while (end < text.size() && !separator(text[end]) && text[end] != ':') ++end;
    const std::string_view mnemonic = text.substr(p, end - p);
    const int slot = option_slot(table, mnemonic);
    if (slot < 0) {
      bad = std::string(mnemonic);
      return false;
    }
    p = end;
    std::string value;
    if (p < text.size() && text[p] == ':') {
      ++p;
      while (p < text.size() && !separator(text[p])) value += text[p++];
    }
    out.given[slot] = true;
    if (slot == go || slot == ca) {
      if (value.empty()) {
        bad = std::string(mnemonic);
        return false;
      }
      out.hook = value;
      out.hook_call = slot == ca;
      out.value[slot] = 1;
      continue;
    }
    // A mnemonic without a value counts 1; "po:25" starts at 0 and becomes 2, then 25.
    std::int32_t n = value.empty() ? 1 : 0;
    for (const char c : value) {
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        bad = std::string(mnemonic) + ":" + value;
        return false;
      }
      // Digits after the ninth significant one are dropped, which keeps n below 1000000000 and
      // within 32 bits.
      if (n < 100000000) n = n * 10 + (c - '0');
    }
    out.value[slot] = n;
  }
  return true;
}

bool picture_editable(char c) {
  return c == '9' || c == 'X' || c == 'x' || c == 'A' || c == 'a' || c == '#' || c == '_';
}

DefinitionError parse_form_definition(const std::vector<std::string_view>& lines, FormDefinition& out) {
  out = FormDefinition{};
  std::string bad;
  bool options_read = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::size_t p = 0;
    skip_blanks(line, p);
    line.remove_prefix(p);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (!options_read) {
      // The option line comes first; "-" or an empty line stands for none.
      options_read = true;
      if (!parse_options(line == "-" ? std::string_view() : line, kFormOptionTable, out.options, bad))
        return {4, bad};
      continue;
    }
    if (line.empty() || line.front() == ';') continue;
    const DefinitionError wrong{12, std::string(line)};
    FormItem item;
    // Counts the option line and the lines passed over too, so the number fits the definition as
    // written.
    item.source_line = static_cast<int>(i) + 1;
    p = 0;
    if (!integer(line, p, item.row) || !comma(line, p) || !integer(line, p, item.column) || !comma(line, p) ||
        !quoted(line, p, item.label) || !comma(line, p))
      return wrong;
    item.field = word(line, p);
    if (item.field.empty() || item.row < 1 || item.column < 1) return wrong;
    if (comma(line, p)) {
      skip_blanks(line, p);
      // A leading digit tells a width from options, since no item mnemonic starts with one.
      if (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) {
        integer(line, p, item.width);
        comma(line, p);
      }
      if (quoted(line, p, item.picture)) comma(line, p);
    }
    skip_blanks(line, p);
    if (p < line.size() && line[p] == '"') return wrong;  // an open quote
    if (!parse_options(line.substr(p), kItemOptionTable, item.options, bad)) return {4, bad};
    out.items.push_back(std::move(item));
  }
  // Without any lines the loop never sizes the form's slots, and the form indexes them directly.
  if (!options_read) parse_options({}, kFormOptionTable, out.options, bad);
  return {};
}

}  // namespace telun::data::views
