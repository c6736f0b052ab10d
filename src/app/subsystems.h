// subsystems.h — hooks every subsystem into the run time before start-up.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/tty/tty_host.h"

namespace telun::app {

// What the entry point asks of subsystems that it does not know itself.
struct EntryHooks {
  std::function<std::string()> screen_text;                  // the cell buffer as UTF-8 lines
  std::function<bool(const std::string& path)> write_png;    // the canvas as a PNG file
  std::function<int(const std::string& path, std::FILE* out, std::FILE* err)> table_info;
  platform::TtyScreenUpdater tty_screen;                     // the cells as the terminal shows them
  std::function<void()> interrupt;                           // Ctrl-C typed on the terminal
};
EntryHooks& entry_hooks();

// Opens every subsystem's tables and fills the hooks one subsystem gives another.
void register_subsystems();

}  // namespace telun::app
