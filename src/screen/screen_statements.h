// screen_statements.h — installs the character screen's statements and hooks.
#pragma once

namespace telun::lang {

// Registers the text output, window, frame, attribute and font statements, fills the
// $w../$h.. geometry hook and puts the prompts and the interactive hint on the screen.
void install_screen_statements();
// The statements that move, resize, measure and open windows besides .okno( (installed by
// install_screen_statements).
void install_window_statements();

}  // namespace telun::lang
