// windows.h — the stack of text windows with their frames, save-under and shadows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "shell/memory_blocks.h"

namespace telun::screen {

inline constexpr unsigned kWindowShadow = 0x10;
inline constexpr unsigned kWindowEnlarge = 0x200;  // 16 pixels more each way
inline constexpr int kMaxWindows = 64;

enum WindowState : int { kShown = 0, kHidden = 1, kShownNoRedraw = 2, kFixed = 255 };

struct PixelBox {
  int top = 0, left = 0, bottom = 0, right = 0;  // bottom and right exclusive
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// What a window covers, held in a numbered memory block: the pixels of the box (canvas
// rows, top first), then the covered cells row by row.
struct SavedArea {
  PixelBox box;                      // pixels covered, shadow included
  mem::BlockNumber block = 0;        // 0: nothing saved
  std::size_t pixel_bytes = 0;
  int row = 0, col = 0, rows = 0, cols = 0;
};

struct FrameText {
  std::string text;                 // internal bytes
  int alignment = 0;                // 0 left, 1 centred, 2 right
};

struct Window {
  int state = kShown;
  std::uint16_t attribute = kDefaultAttribute, default_attribute = kDefaultAttribute;
  unsigned flags = 0;
  bool shadow = false, wrap = true, record_form = false, paging = false, saves_pixels = true;
  PixelBox outer, inner;
  PixelBox home;                    // the outer box it was opened with
  FrameText title, footer;
  int x = 0, y = 0;                 // writing position, pixels
  int line_height = 16, advance = 8, line_offset = 0;
  int frame_style = 0;
  char32_t fill = ' ';
  int below = 0;                    // the window it was opened over
  int context = 0;                  // screen context it lives in
  int paging_counter = 0;
  SavedArea saved;
};

struct WindowLayout {
  int top = 0, left = 0, height = 1, width = 1;  // cells, outer rectangle
  std::uint16_t attribute = kDefaultAttribute;
  unsigned flags = 0;
  int frame_style = 0;
  FrameText title, footer;
  bool inside_current = false;  // top and left count from the current window's inside, which holds it
};

// Windows 0 (whole screen) and 1 (main area), nothing else.
void reset_windows();
// Opens a window over the current one and makes it current; returns its number, or -1
// when the stack is full or no memory block can hold what it covers.
int open_window(const WindowLayout& layout);
void hide_window(int n);
void show_window(int n);
// Moves window n (2 and up) to a box of pixels, cut to the screen and in text mode on whole
// cells; what it covers follows it. At the same size its picture moves as it is; at another
// its frame is drawn again and what fits of its inside is kept. Windows above it stay where
// they are. False for windows 0 and 1 and numbers not open, or when no memory block is left
// (then nothing has changed).
bool place_window(int n, const PixelBox& box);
// Closes windows from the top down to n (n itself included); window 1 and 0 stay.
void close_windows_down_to(int n);
// Hides every window above the main area, waits through `wait_key`, shows them again.
void uncover_screen(const std::function<void()>& wait_key);

int current_window_number();
int window_count();
Window& window(int n);   // n clamped to the stack
Window& current_window();
// Makes an open window current (for writing); false when there is no such window.
bool select_window(int n);

// Draws a frame of a style (0 none, 1 double, 2 single, 3 and 5 block, 4 double in code page
// 1 numbering) around the box, with its title in the top line and footer in the bottom line.
void draw_frame(const PixelBox& box, int style, std::uint16_t attribute, const FrameText& title,
                const FrameText& footer);
enum class FrameSide { top, bottom, left, right };
// Redraws one side of a frame between its corners with a text on it (vertical on the left
// and right sides), placed like the title.
void draw_frame_side(const PixelBox& box, int style, std::uint16_t attribute, FrameSide side, const FrameText& text);
// How much of a window's box its frame takes: a cell each way in text mode; in window-font
// mode the 3-D border, whose top is a title bar (bottom too when the window has a footer).
struct FrameInsets {
  int top = 0, bottom = 0, left = 0, right = 0;
};
FrameInsets frame_insets(bool footer_bar);
inline constexpr int kBorder3d = 4;  // pixels of a 3-D border side without a bar
// The title bar of window-font mode: 16 pixels with a default font of 16 pixels or more, else 8.
int title_bar_height();

// The ten characters of a style (internal codes), or nullptr for style 0 and unknown styles.
const std::uint8_t* frame_chars(int style);

}  // namespace telun::screen
