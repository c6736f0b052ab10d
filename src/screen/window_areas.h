// window_areas.h — the boxes of windows and what they cover: saved areas in memory blocks,
// moved pictures and shadows.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/windows.h"

namespace telun::screen {

PixelBox full_screen();
// The box cut to the bounds, moved back inside them and, in text mode, put on whole cells.
PixelBox fit_box(const PixelBox& want, const PixelBox& bounds);
// Sets the window's outer box, its inside within the frame and the box its save-under covers
// (with the shadow when its flags ask for one and it fits on the screen).
void set_boxes(Window& w, const PixelBox& outer);

// Saves what the area's box covers into a new memory block; false when none can be had.
bool save_area(SavedArea& a);
// Puts the saved pixels and cells back; restore_area also releases the block.
void put_back_area(const SavedArea& a);
void restore_area(SavedArea& a);
void release_area(SavedArea& a);
// Swaps the screen under the saved area with what the area holds; false (nothing changed)
// when no block can hold the screen's part.
bool swap_area(SavedArea& a);

// A part of the screen held in memory: the pixels of a box and the cells it touches.
struct AreaImage {
  PixelBox box;
  std::vector<std::uint8_t> pixels;
  std::vector<Cell> cells;
  int rows = 0, cols = 0;
};
AreaImage capture_area(const PixelBox& box);
// Paints an image with its top left at (top, left) and puts its cells there too.
void paint_area(const AreaImage& image, int top, int left);

// The shadow of a window's outer box, and what it adds to the box the window covers.
void draw_shadow(const PixelBox& outer);
void add_shadow(PixelBox& box);

}  // namespace telun::screen
