// menu_statements.h — the language's menu commands: choice lists, pull-down menus, menu files.
#pragma once

#include "lang/vm/registry.h"

namespace telun::ui {

lang::Tables menu_statement_tables();

}  // namespace telun::ui
