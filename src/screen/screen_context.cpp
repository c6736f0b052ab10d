// screen_context.cpp — the table of screen contexts.
#include "screen/screen_context.h"

#include <algorithm>
#include <array>

namespace telun::screen {

ScreenContext& screen_context(int n) {
  static std::array<ScreenContext, kMaxScreenContexts> contexts;
  return contexts[std::clamp(n, 0, kMaxScreenContexts - 1)];
}

namespace {
int keep_visible(int scroll, int client, int canvas, int start, int size) {
  if (client >= canvas) return 0;
  if (start < scroll) scroll = start;
  if (start + size > scroll + client) scroll = start + size - client;
  return std::clamp(scroll, 0, canvas - client);
}
}  // namespace

void set_client_area(ScreenContext& c, int width, int height) {
  c.client_width = std::max(0, width), c.client_height = std::max(0, height);
  c.scroll_x = std::clamp(c.scroll_x, 0, std::max(0, c.canvas_width - c.client_width));
  c.scroll_y = std::clamp(c.scroll_y, 0, std::max(0, c.canvas_height - c.client_height));
}

bool scroll_into_view(ScreenContext& c, int x, int y, int width, int height) {
  const int sx = keep_visible(c.scroll_x, c.client_width, c.canvas_width, x, width);
  const int sy = keep_visible(c.scroll_y, c.client_height, c.canvas_height, y, height);
  const bool moved = sx != c.scroll_x || sy != c.scroll_y;
  c.scroll_x = sx, c.scroll_y = sy;
  return moved;
}

}  // namespace telun::screen
