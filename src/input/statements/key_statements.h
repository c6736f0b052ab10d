// key_statements.h — the language's keyboard, macro and mouse statements, and the screen
// and interpreter services the key reader calls.
#pragma once

namespace telun::lang {

// Registers .pause, .wait, .wtest, .gt, .getkey, .put $key, .setr, .setkey, .play, the mouse
// statements, .external_hotkey and the shell commands mou and mour.
void register_key_statements();
// Fills the key reader's hooks: accents from the character tables, the compose pick list,
// the global keys that need the screen or the interpreter, the program's own keys, the key
// settings at start.
void install_key_services();

}  // namespace telun::lang
