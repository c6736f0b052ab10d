// key_lists.cpp — keys to commands through a section of the key settings.
#include "ui/key_lists.h"

#include "input/key_settings.h"

namespace telun::ui {

unsigned key_list_command(const char* section, std::size_t count, unsigned first, unsigned key) {
  const auto position = input::key_setting_position(section, key);
  return position && *position < count ? first + static_cast<unsigned>(*position) : key;
}

}  // namespace telun::ui
