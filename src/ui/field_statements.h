// field_statements.h — .asks( and .askn(: a variable edited in a line field at a place.
#pragma once

#include "lang/vm/registry.h"

namespace telun::ui {

lang::Tables field_statement_tables();

}  // namespace telun::ui
