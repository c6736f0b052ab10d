// screen_context.cpp — the table of screen contexts.
#include "screen/screen_context.h"

#include <algorithm>
#include <array>

namespace telun::screen {

ScreenContext& screen_context(int n) {
  static std::array<ScreenContext, kMaxScreenContexts> contexts;
  return contexts[std::clamp(n, 0, kMaxScreenContexts - 1)];
}

}  // namespace telun::screen
