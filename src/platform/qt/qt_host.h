// qt_host.h — the desktop host: the main window in Qt 6 Widgets. Includes no Qt itself, so
// that the entry point can choose it.
#pragma once

#include <functional>
#include <memory>

#include "platform/host.h"

namespace telun::platform {

struct QtHostOptions {
  int screen_width = 0, screen_height = 0;  // the canvas size; 0: the display's
  std::function<void()> stop_run;           // ends the run when the user closes the window
};

// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
bool desktop_display_named();

// The desktop host, or nullptr when no display can be opened. Call on the main thread.
std::unique_ptr<Host> make_qt_host(const QtHostOptions& options);

}  // namespace telun::platform
