// screen_context.h — what the screen keeps per main window (the main window and a program's
// secondary main window): canvas size, client area, scroll position and caret.
#pragma once

#include "platform/host.h"

namespace telun::screen {

inline constexpr int kMaxScreenContexts = 10;

struct ScreenContext {
  bool in_use = false;
  int canvas_width = 0, canvas_height = 0;   // pixels (× 10 where tenths are wanted)
  int client_width = 0, client_height = 0;
  int scroll_x = 0, scroll_y = 0;
  int caret_x = 0, caret_y = 0, caret_width = 0;
  platform::MouseCursor cursor = platform::MouseCursor::arrow;
};

// Context n (0 is the main window's); n is clamped to 0..9.
ScreenContext& screen_context(int n);

}  // namespace telun::screen
