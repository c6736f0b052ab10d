// pulldown_menu.h — the pull-down menu on the character screen: a bar of top items with
// framed lists below them, hot letters, and the path to the current value opened at start.
#pragma once

#include <string>

#include "ui/menu_definition.h"

namespace telun::ui {

inline constexpr unsigned kKeyClickOutside = 999;

struct PulldownOptions {
  bool keep_bar = false;    // "hm": the bar stays drawn after the choice
  bool keep_lists = false;  // "hm:2": the open lists stay too (as windows)
  bool escape_chooses = false;  // "im" while the menu switch is on: Esc acts as Enter
};

struct PulldownResult {
  int item = 0;             // the chosen item's number in the definition (1-based), 0 after Esc
  std::string value;        // its value ("" after Esc)
  std::string text;         // its text without "&" and attribute codes
  unsigned key = 0;         // the key that ended the menu
  int row = 0, col = 0;     // the chosen item's screen cell
};

// Runs the menu with its bar at pixel (x, y) of the screen.
PulldownResult run_pulldown_menu(const MenuDefinition& menu, int x, int y, const std::string& current_value,
                                 const PulldownOptions& options);

// The letter an Alt+letter key stands for (0 for other keys), by the keyboard's rows.
unsigned char alt_letter(unsigned key);

}  // namespace telun::ui
