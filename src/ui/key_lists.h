// key_lists.h — the command numbers of a key under one section of the key settings.
#pragma once

#include <cstdint>
#include <cstddef>

namespace telun::ui {

// The key at position i (below count) of the section ("erad", "menu", ...) of the key
// settings in force (input/key_settings.h: the settings file over the defaults, .setkey)
// becomes command first + i. Other keys come back unchanged.
unsigned key_list_command(const char* section, std::size_t count, unsigned first, unsigned key);

}  // namespace telun::ui
