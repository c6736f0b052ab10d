// commands.h — the screen and window commands of the language over parsed arguments.
//
// Rows and columns are cells counted from 0 inside the current window; texts are internal
// bytes with their in-line control codes (trailing blanks are data). The forms are in
// docs/language.md under "Character screen".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/windows.h"

namespace telun::screen {

// .xyz r,c,text / .xyzl (then a new line) / .xyzr .xyzlr (the caret stays where it was).
void cmd_xyz(int row, int col, std::string_view text, bool new_line = false, bool keep_caret = false);
// .xyzn text / .xyznr: at the writing position.
void cmd_xyzn(std::string_view text, bool keep_caret = false);
// .xy r,c moves the writing position and the caret; .xyr moves only the writing position.
void cmd_xy(int row, int col, bool move_caret = true);
// .xyx y,x / .xyrx: the same with a pixel position inside the window (free in window-font
// mode, on the cells in text mode).
void cmd_xyx(int y, int x, bool move_caret = true);
// .xywr r,c,width,text: the text from (r, c), its words wrapped into lines of `width` cells,
// each line starting at column c; a word longer than a line is cut.
void cmd_xywr(int row, int col, int width, std::string_view text);
// .cls: clears the current window to its attribute and puts the position home.
void cmd_cls();
// cls(a): the same in attribute a, which becomes the window's.
void cmd_cls_in(std::uint16_t attribute);
// cls(r,c,h,w[,a]): clears a rectangle of cells of the window (in its attribute, or a);
// the writing position stays.
void cmd_clear_cells(int row, int col, int height, int width, int attribute = -1);
// .roll n: the window's inside turns up n lines (down when negative): what leaves one edge
// comes in at the other.
void cmd_roll(int lines);

struct OknoArgs {
  int top = 0, left = 0, height = 1, width = 1;  // outer rectangle in cells of the screen
  int attribute = -1;                            // -1: the current window's
  int frame = 2;                                 // frame style, 0 none
  std::string title;                             // internal bytes
  int title_alignment = 1;                       // 0 left, 1 centred, 2 right
  std::string footer;
  int footer_alignment = 1;
  int flags = -1;                                // -1: shadow as .setshadow says
  bool inside_current = false;                   // top and left count in the current window's inside
};
// .okno( / .window(: opens a window over the current one; returns its number (-1: too many).
int cmd_okno(const OknoArgs& args);
// .opnwin( n: shows hidden window n again; .clswin( n hides it; .remwin( n closes windows
// from the top down to n. n < 0: the current window.
void cmd_opnwin(int n);
void cmd_clswin(int n);
void cmd_remwin(int n);
// .movwin r,c[,n]: window n (the current one when n < 0) with its outer top left at screen
// cell (r, c). .winsize(h,w[,n]): its outer size in cells, the top left kept. .putwin: the
// current window back where and as large as it was opened. False when there is no room
// for what it covers (nothing changes); the window must be 2 or above (movable_window).
bool movable_window(int n);
bool cmd_movwin(int row, int col, int n = -1);
bool cmd_winsize(int height, int width, int n = -1);
bool cmd_putwin(int n = -1);
// .winw( family: a window at screen cell (r, c) just large enough for the lines of `text`,
// which is written into it; r or c < 0 centres it that way. Returns the window's number or -1.
struct TextWindowArgs {
  int top = -1, left = -1;
  std::string text;
  int attribute = -1, frame = 2;
  std::string title;
};
int cmd_winw(const TextWindowArgs& args);
// .getwin(: a window's outer rectangle in screen cells and whether it is hidden.
struct WindowGeometry {
  int top = 0, left = 0, height = 0, width = 0;
  bool hidden = false;
};
bool cmd_getwin(int n, WindowGeometry& out);
// .setshadow 0|1: whether .okno( windows get a shadow by default.
void cmd_setshadow(bool on);
bool default_shadow();

// .set_attr a: the attribute of further output in the current window.
void cmd_set_attr(std::uint16_t attribute);
// .setfnt n: font n for further output (attribute bits 8..14).
void cmd_setfnt(int font);
// .setfntw "file": reads another font definition file; false when it cannot be read.
bool cmd_setfntw(const std::string& host_path);
// .frame style[,title[,align[,footer[,align]]]]: a frame on the current window's edge.
void cmd_frame(int style, std::string_view title = {}, int title_alignment = 1, std::string_view footer = {},
               int footer_alignment = 1);
// .horni( .dolni( .leftside( .prava(: a text on one side of the current window's frame.
void cmd_side_text(FrameSide side, std::string_view text, int alignment = 1);
// .writeside(side,text[,align]): side 0 top, 1 bottom, 2 left, 3 right; false for another side.
bool cmd_writeside(int side, std::string_view text, int alignment = 1);
// .scroll n: the current window's inside moves up n lines (down when negative).
void cmd_scroll(int lines);
// .refresh: the whole screen is painted again.
void cmd_refresh();
// .line_char r,c,ch[,mask]: a line character merged with the cell's.
void cmd_line_char(int row, int col, unsigned char internal_char, int mask = 0xFF);
// .codepage n: the internal code page (0..7) or keyboard variant (20, 21, 22).
void cmd_codepage(int n);

// Prompts of the input statements and the interactive mode: the prompt at the writing
// position (on a line of its own), the typed line echoed after it (done: Enter ended it),
// and the hint in the bottom row of the screen.
void show_prompt(std::string_view prompt);
void show_input(std::string_view line, bool done);
void show_hint(std::string_view hint);

// $wXX and $hXX: `which` is 'w' (current window) or 'h' (main area); false for an unknown code.
bool geometry_value(char which, std::string_view code, long& value);

}  // namespace telun::screen
