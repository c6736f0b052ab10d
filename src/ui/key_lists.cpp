// key_lists.cpp — keys to commands through a section of the function-key settings.
#include "ui/key_lists.h"

#include "shell/config.h"

namespace telun::ui {

unsigned key_list_command(const char* section, std::span<const std::uint32_t> defaults, unsigned first, unsigned key) {
  const auto& sections = shell::config().function_keys.sections;
  const auto it = sections.find(section);
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    const std::uint32_t bound = it != sections.end() && i < it->second.size() ? static_cast<std::uint32_t>(it->second[i])
                                                                               : defaults[i];
    if (bound != 0 && bound == key) return first + static_cast<unsigned>(i);
  }
  return key;
}

}  // namespace telun::ui
