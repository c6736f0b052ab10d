// Keys to commands under the key settings: a section from the settings file, its defaults
// where the file gives fewer entries.
#include <gtest/gtest.h>

#include "input/key_settings.h"
#include "shell/config.h"
#include "ui/choice_list.h"
#include "ui/field_keys.h"

namespace telun::ui {
namespace {

TEST(KeyLists, SettingsSectionThenDefaults) {
  auto& sections = shell::config().function_keys.sections;
  const auto saved = sections;
  sections["menu"] = {336, 328};  // Up and Down exchanged; the rest from the defaults
  input::install_key_settings(shell::config().function_keys);
  EXPECT_EQ(list_command(336), kListUp);
  EXPECT_EQ(list_command(328), kListDown);
  EXPECT_EQ(list_command(13), kListEnter);
  EXPECT_EQ(list_command('x'), static_cast<unsigned>('x'));
  sections["erad"] = {0, 333};  // a 0 entry binds nothing
  input::install_key_settings(shell::config().function_keys);
  EXPECT_EQ(field_command(331), 331u);
  EXPECT_EQ(field_command(333), kFieldRight);
  sections = saved;
  input::install_key_settings(shell::config().function_keys);
}

}  // namespace
}  // namespace telun::ui
