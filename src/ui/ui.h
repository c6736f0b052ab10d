// ui.h — opens the user interface: its editors take over the prompts of the language.
#pragma once

namespace telun::ui {

void open_user_interface();

}  // namespace telun::ui
