// menu_definition.cpp — parsing menu lines into items.
#include "ui/menu_definition.h"

#include "input/key_names.h"
#include "shell/run_error.h"

namespace telun::ui {
namespace {

constexpr char kQuoteMark = static_cast<char>(0xAC);

// The next field up to an unquoted comma (a value may be between two 0xAC characters).
std::string take_field(std::string_view line, std::size_t& pos) {
  std::string out;
  if (pos < line.size() && line[pos] == kQuoteMark) {
    // Commas between the marks belong to the value, and anything between the closing mark and the
    // next comma is dropped. Without a closing mark the field is read as a plain one, its opening
    // mark included.
    const std::size_t end = line.find(kQuoteMark, pos + 1);
    if (end != std::string_view::npos) {
      out = line.substr(pos + 1, end - pos - 1);
      pos = end + 1;
      while (pos < line.size() && line[pos] != ',') ++pos;
      if (pos < line.size()) ++pos;
      return out;
    }
  }
  const std::size_t end = line.find(',', pos);
  out = line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  // At the end of the line pos becomes line.size(), which the caller tests to see whether another
  // field follows.
  pos = end == std::string_view::npos ? line.size() : end + 1;
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

std::vector<int> MenuDefinition::children(int parent) const {
  std::vector<int> out;
  // Items lie in depth-first order, so a subtree is the run of deeper items after its parent. With
  // levels 0, 1, 1, 0, children(-1) gives 0 and 3, and children(0) gives 1 and 2.
  const int level = parent < 0 ? 0 : items[parent].level + 1;
  for (int i = parent + 1; i < static_cast<int>(items.size()); ++i) {
    if (items[i].level < level) break;
    if (items[i].level == level) out.push_back(i);
  }
  return out;
}

MenuDefinition parse_menu_lines(const std::vector<std::string_view>& lines) {
  MenuDefinition def;
  // Starting at -1 allows only level 0 for the first item.
  int previous_level = -1;
  for (std::string_view line : lines) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    std::size_t blanks = 0;
    while (blanks < line.size() && line[blanks] == ' ') ++blanks;
    const std::string_view rest = line.substr(blanks);
    if (rest.starts_with('$')) break;
    if (rest.empty() || rest.starts_with(".;")) continue;
    // Three blanks fail as odd; four blanks right after a level 0 item fail because level 2 skips
    // level 1.
    if (blanks % 2 != 0 || static_cast<int>(blanks / 2) > previous_level + 1)
      raise_error(kErrMenuLevel, std::string(line));
    // Reaching the limit ends the parsing without an error, and the items so far are kept.
    if (def.items.size() >= kMaxMenuItems) break;
    MenuItem item;
    item.level = static_cast<int>(blanks / 2);
    previous_level = item.level;
    // The text runs to the first "~" (help follows) or comma; "~~" is a tilde of the text.
    std::size_t pos = 0;
    // For example "A~~B~Help~~x,1" gives the text "A~B", the help "Help~x" and the value "1". A
    // comma ends both text and help, so neither can contain one.
    while (pos < rest.size() && rest[pos] != ',') {
      if (rest[pos] == '~') {
        if (pos + 1 < rest.size() && rest[pos + 1] == '~') {
          item.text.push_back('~');
          pos += 2;
          continue;
        }
        ++pos;
        while (pos < rest.size() && rest[pos] != ',') {
          if (rest[pos] == '~' && pos + 1 < rest.size() && rest[pos + 1] == '~') ++pos;
          item.help.push_back(rest[pos++]);
        }
        break;
      }
      item.text.push_back(rest[pos++]);
    }
    if (pos < rest.size() && rest[pos] == ',') ++pos;
    item.text = trimmed(item.text);
    // The value is kept with its blanks, unlike the text, mnemonic and picture, which are trimmed.
    if (pos < rest.size()) item.value = take_field(rest, pos);
    if (pos < rest.size()) {
      item.mnemonic = trimmed(take_field(rest, pos));
      if (!item.mnemonic.empty()) {
        const auto code = input::key_code_of(item.mnemonic);
        if (!code) raise_error(kErrMenuKeyName, item.mnemonic);
        item.key = *code;
      }
    }
    if (pos < rest.size()) item.picture = trimmed(take_field(rest, pos));
    def.items.push_back(std::move(item));
  }
  return def;
}

std::string shown_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // "&File" becomes "File" and "A && B" becomes "A & B"; a single "&" at the end is dropped.
      if (i + 1 < text.size() && text[i + 1] == '&') out.push_back('&'), ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

unsigned char marked_hot_letter(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    // Both characters of a doubled "&&" are skipped, so "R&&D &x" names "x" and not "D". This must
    // match how shown_text reads the pairs.
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<unsigned char>(text[i + 1]);
  }
  return 0;
}

}  // namespace telun::ui
