// key_settings.h — the rebindable key lists of the run time's tools ("edi", "vst", "ded",
// "erad", "menu", "gird") with their defaults and the settings file's overrides.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/config.h"

namespace telun::input {

// The list of a section (empty for an unknown name).
const std::vector<int>& key_settings(std::string_view section);
// The position of the first entry of a section bound to `key` (0 entries bind nothing).
std::optional<std::size_t> key_setting_position(std::string_view section, std::uint32_t key);
// Sets one entry; false for an unknown section or a position past its list.
bool set_key_setting(std::string_view section, std::size_t position, int code);
// The defaults, then the sections read from the settings file: "vst" fills positions from
// 10, "ded" from 12, the others from 0. Without a file five input-field entries are derived.
void install_key_settings(const shell::FunctionKeySettings& file);

}  // namespace telun::input
