// qt_host.h — the desktop host: the main window in Qt 6 Widgets. Includes no Qt itself, so
// that the entry point can choose it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/host.h"

namespace telun::platform {

struct QtHostOptions {
  int screen_width = 0, screen_height = 0;  // the canvas size; 0: the display's
  std::function<void()> stop_run;           // ends the run when the user closes the window
};

// What the desktop host has painted so far, and where its time went (for the benchmark).
struct DesktopPaintStats {
  std::uint64_t frames = 0;   // paint events of the canvas
  std::uint64_t paint_ns = 0; // main thread, painting
  std::uint64_t copy_ns = 0;  // interpreter thread, copying changed canvas areas into the snapshot
};
DesktopPaintStats desktop_paint_stats();

// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
bool desktop_display_named();

// The desktop host, or nullptr when no display can be opened. Call on the main thread.
std::unique_ptr<Host> make_qt_host(const QtHostOptions& options);

}  // namespace telun::platform
