// key_lists.h — the command numbers of a key under one section of the key settings.
#pragma once

#include <cstdint>
#include <span>

namespace telun::ui {

// The key at position i of the section ("erad", "menu", ...) becomes command first + i; the
// defaults stand where the settings file gave the section fewer entries (or none). Other keys
// come back unchanged.
unsigned key_list_command(const char* section, std::span<const std::uint32_t> defaults, unsigned first, unsigned key);

}  // namespace telun::ui
