// field_keys.cpp — keys to line-field commands through the "erad" key settings.
#include "ui/field_keys.h"

#include "shell/config.h"

namespace telun::ui {

unsigned field_command(unsigned key) {
  const auto& sections = shell::config().function_keys.sections;
  const auto it = sections.find("erad");
  for (int i = 0; i < kFieldKeyCount; ++i) {
    const std::uint32_t bound = it != sections.end() && i < static_cast<int>(it->second.size())
                                    ? static_cast<std::uint32_t>(it->second[i])
                                    : kDefaultFieldKeys[i];
    if (bound != 0 && bound == key) return kFieldLeft + static_cast<unsigned>(i);
  }
  return key;
}

}  // namespace telun::ui
