// menu_statements.h — the language's menu commands: choice lists, pull-down menus, menu files.
#pragma once

namespace telun::ui {

void register_menu_statements();

}  // namespace telun::ui
