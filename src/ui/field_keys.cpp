// field_keys.cpp — keys to line-field commands through the "erad" key settings.
#include "ui/field_keys.h"

#include "ui/key_lists.h"

namespace telun::ui {

unsigned field_command(unsigned key) { return key_list_command("erad", kFieldKeyCount, kFieldLeft, key); }

}  // namespace telun::ui
