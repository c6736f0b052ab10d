// screen_statements.h — the character screen's statements and hooks, opened with one call.
#pragma once

#include "lang/vm/registry.h"

namespace telun::lang {

// The text output, window, frame, attribute and font statements; opening them also fills
// the $w../$h.. geometry hook and puts the prompts and the interactive hint on the screen.
Tables screen_statement_tables();
// The statements that move, resize, measure and open windows besides .okno( (window_statements.cpp).
Tables window_statement_tables();

// Opens both.
void open_screen_statements();

}  // namespace telun::lang
