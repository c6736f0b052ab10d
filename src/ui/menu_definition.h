// menu_definition.h — the menu lines of the pull-down menu and the program menu bar: level by
// leading blanks (two a level), the item text with "~" and a help text, the value after a
// comma, a key mnemonic after a further comma, a picture file after another; ".;" lines are
// remarks and a line starting with "$" ends the definition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telun::ui {

inline constexpr std::size_t kMaxMenuItems = 2000;

struct MenuItem {
  int level = 0;
  std::string text;      // internal text as written ("&" and attribute codes included)
  std::string help;      // the tooltip ("~~" already a tilde)
  std::string value;
  std::uint32_t key = 0; // the key an item with a mnemonic acts as (0 none)
  std::string mnemonic;
  std::string picture;
  bool disabled = false; // greyed: shown, never chosen
};

struct MenuDefinition {
  std::vector<MenuItem> items;
  // Children of item i (the items of the next level after it, up to the next item of its
  // level or above); the top level is children(-1).
  std::vector<int> children(int parent) const;
};

// Parses the lines (without the "$" line: parsing stops at it). Errors 404 and 191 are raised
// with the offending line as detail.
MenuDefinition parse_menu_lines(const std::vector<std::string_view>& lines);

// The text shown for an item: without the "&" of its hot letter (a doubled "&&" is one).
std::string shown_text(std::string_view text);
// The hot letter an item names with "&" (0 when none).
unsigned char marked_hot_letter(std::string_view text);

}  // namespace telun::ui
