// grid_options.cpp — the option line and the table-and-layout line of `%grd`.
#include "data/views/grid_options.h"

#include <cctype>

namespace telun::data::views {
namespace {

// Turns two lines of text into plain structures and reports no errors: what it cannot use is
// skipped or filled from a default. The option parser walks its line once, looks each two-letter
// mnemonic up by position and stores the number in that slot. The target parser cuts at the first
// two commas, then completes the file names, taking the layout's from the table's when none was
// typed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool digit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

bool has_extension(std::string_view name) {
  // A dot counts only after the last separator, so `c:\data.old\zak` has no extension.
  const std::size_t slash = name.find_last_of("/\\:");
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// The name without its extension.
std::string without_extension(std::string_view name) {
  return std::string(has_extension(name) ? name.substr(0, name.rfind('.')) : name);
}

}  // namespace

int option_index(std::string_view keys, std::string_view mnemonic) {
  if (mnemonic.size() != 2) return -1;
  const char a = lower(mnemonic[0]), b = lower(mnemonic[1]);
  // Steps by whole pairs: `ak` gives slot 7 from characters 14 and 15, not the `a` and `k` that
  // meet at 1 and 2.
  for (std::size_t i = 0; i + 1 < keys.size(); i += 2)
    if (keys[i] == a && keys[i + 1] == b) return static_cast<int>(i / 2);
  return -1;
}

GridOptions parse_grid_options(std::string_view line) {
  GridOptions o;
  o.slot[kOptMenu] = 3;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '.') break;
    if (c == ' ' || c == ',' || c == '\t' || c == ';') {
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) break;
    const int slot = option_index(kGridOptionKeys, line.substr(i, 2));
    i += 2;
    if (i < line.size() && line[i] == ':') ++i;
    unsigned value = 1;
    if (i < line.size() && digit(line[i])) {
      value = 0;
      while (i < line.size() && digit(line[i])) {
        value = value * 10 + static_cast<unsigned>(line[i] - '0');
        // Clamped at every digit, so a long number stays at 65535 instead of wrapping.
        if (value > 0xFFFF) value = 0xFFFF;
        ++i;
      }
    }
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '.') ++i;  // junk after a value
    if (slot < 0) continue;
    o.slot[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(value);
    // Set even for a value of 0: `na:0` still makes wants_heading() true, while has() is false.
    o.given[static_cast<std::size_t>(slot)] = true;
  }
  return o;
}

std::uint16_t colour_of_code(std::uint16_t code) {
  if (code < 2) return code;
  // Code 174 gives 1 × 64 + 7 × 8 + 4 = 124; a thousands digit is dropped.
  return static_cast<std::uint16_t>((code / 100 % 10) * 64 + (code / 10 % 10) * 8 + code % 10);
}

GridTarget parse_grid_target(std::string_view line) {
  GridTarget t;
  const std::size_t first = line.find(',');
  t.table = trimmed(line.substr(0, first));
  std::string layout;
  if (first != std::string_view::npos) {
    const std::size_t second = line.find(',', first + 1);
    layout = trimmed(line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
    if (second != std::string_view::npos) t.condition = trimmed(line.substr(second + 1));
  }
  if (!t.table.empty() && t.table.back() == '*') {
    t.table.pop_back();
    t.table += ".rda";
  }
  // Must follow the `*` step: `zak*` is `zak.rda` by now and yields `zak.grd`.
  if (layout.empty()) layout = without_extension(t.table);
  if (!has_extension(layout)) layout += ".grd";
  t.layout = layout;
  return t;
}

}  // namespace telun::data::views
