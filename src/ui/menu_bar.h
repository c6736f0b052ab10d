// menu_bar.h — the program menu bar: a menu the program installs, shown until it is removed.
// On the character-screen hosts it is a bar on the top row, entered with .waitwinmenu; a
// chosen item with a key mnemonic also acts as that key.
#pragma once

#include <optional>
#include <string>

#include "ui/menu_definition.h"
#include "ui/pulldown_menu.h"

namespace telun::ui {

void install_menu_bar(MenuDefinition menu, std::string current_value);
void remove_menu_bar();
bool menu_bar_installed();
// Enters the bar and waits for a choice (or Esc).
PulldownResult wait_menu_bar();
// The item last chosen (its number, 0 none), cleared by the reading.
int take_menu_bar_choice();
// Greys (false) or enables the items with this value; false when none has it.
bool enable_menu_bar_item(std::string_view value, bool enabled);

}  // namespace telun::ui
