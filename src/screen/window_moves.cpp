// window_moves.cpp — moving and resizing open windows with what they cover.
#include <algorithm>

#include "screen/window_areas.h"
#include "screen/windows.h"

namespace telun::screen {
namespace {

// Moves a shown window that nothing covers; false (nothing changed) when no memory block is left.
bool move_top_window(Window& w, const PixelBox& box) {
  Window moved = w;
  moved.saved = SavedArea{};
  set_boxes(moved, fit_box(box, full_screen()));
  const bool same_size = moved.outer.width() == w.outer.width() && moved.outer.height() == w.outer.height();
  // At the same size the whole picture moves; else what fits of the inside.
  const AreaImage picture = capture_area(w.outer);
  PixelBox kept = w.inner;
  kept.bottom = kept.top + std::min(w.inner.height(), moved.inner.height());
  kept.right = kept.left + std::min(w.inner.width(), moved.inner.width());
  const AreaImage inside = same_size ? AreaImage{} : capture_area(kept);
  put_back_area(w.saved);
  if (!save_area(moved.saved)) {
    paint_area(picture, w.outer.top, w.outer.left);
    if (w.shadow) draw_shadow(w.outer);
    return false;
  }
  release_area(w.saved);
  if (same_size) {
    paint_area(picture, moved.outer.top, moved.outer.left);
  } else {
    scroll_rect(moved.outer.top, moved.outer.left, moved.outer.height(), moved.outer.width(), 0, w.attribute, w.fill);
    if (w.frame_style) draw_frame(moved.outer, w.frame_style, w.attribute, w.title, w.footer);
    paint_area(inside, moved.inner.top, moved.inner.left);
  }
  if (moved.shadow) draw_shadow(moved.outer);
  // The writing position keeps its place in the inside, as far as the inside reaches.
  moved.x = std::clamp(w.x - w.inner.left + moved.inner.left, moved.inner.left, moved.inner.right);
  moved.y = std::clamp(w.y - w.inner.top + moved.inner.top, moved.inner.top,
                       std::max(moved.inner.top, moved.inner.bottom - w.line_height));
  w = std::move(moved);
  return true;
}

}  // namespace

bool place_window(int n, const PixelBox& box) {
  if (n < 2 || n >= window_count()) return false;
  begin_batch();
  // Windows above come off the screen first and go back over the moved one afterwards.
  // Each hiding or showing needs a memory block; when one fails, nothing is moved.
  std::vector<int> lifted;
  bool ready = true;
  for (int k = window_count() - 1; k > n && ready; --k)
    if (window(k).state != kHidden) {
      hide_window(k);
      ready = window(k).state == kHidden;
      if (ready) lifted.push_back(k);
    }
  const bool was_hidden = window(n).state == kHidden;
  if (ready && was_hidden) show_window(n);
  const bool moved = ready && window(n).state != kHidden && move_top_window(window(n), box);
  if (was_hidden) hide_window(n);
  for (auto k = lifted.rbegin(); k != lifted.rend(); ++k) show_window(*k);
  end_batch();
  return moved;
}

}  // namespace telun::screen
