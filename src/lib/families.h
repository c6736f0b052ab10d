// families.h — the statement and function families that own no subsystem state, opened with
// one call.
#pragma once

namespace telun::lang {

void register_user_files();
void register_shell_commands();
void register_file_tests();
void register_text_commands();
void register_binary_files();
void register_shell_tools();

// Registers every family of this folder and the built-in functions.
void open_library_families();

}  // namespace telun::lang
