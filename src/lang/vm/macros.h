// macros.h — the program's own key list set by .my_key, for the key readers that honour it.
#pragma once

#include <vector>

namespace telun::lang {

inline constexpr std::size_t kMaxOwnKeys = 29;

// The key codes of the last .my_key (empty after .my_key #).
const std::vector<int>& own_keys();

}  // namespace telun::lang
