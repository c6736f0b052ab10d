// program_menu_bar.h — the program's menu bar in the desktop window: popup menus by level,
// tooltips from the help texts, pictures beside the items; a choice goes to the interpreter
// as a menu_choice event.
#pragma once

#include <QMenuBar>

#include <vector>

#include "platform/host.h"

namespace telun::platform {

struct HostShared;

// Fills the bar from the items (main thread); each item's action sends its number.
void fill_program_menu_bar(QMenuBar& bar, const std::vector<MenuBarItem>& items, HostShared& shared);

}  // namespace telun::platform
