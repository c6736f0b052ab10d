// system_folders.h — the Windows special folders by name, as the desktop's folders here (the
// XDG user directories).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telun::os {

// "desktop", "windows", "programs", "personal", "startmenu", "favorites", "fonts",
// "program_files", "temp", or a two-digit folder number; nullopt for other names. A host path.
std::optional<std::string> special_folder(std::string_view name);

}  // namespace telun::os
