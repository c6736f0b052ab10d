// line_chars.cpp — the 45 line and block characters and the merge of two of them.
#include "screen/line_chars.h"

#include "screen/kamenicky.h"
#include "screen/screen.h"

namespace telun::screen {
namespace {

// Merges line and block characters by treating each one as a set of direction bits. A drawing call
// turns its internal character into a code page 1 byte, looks up that byte and the one already in
// the cell, ORs their directions and searches the table for a character with the result. That
// character is then converted to Unicode and drawn at the requested pixel position.
struct LineChar {
  std::uint8_t code;       // code page 1
  std::uint8_t direction;
  bool block;
};
// ┌ ├ └ ┬ ┼ ┴ ┐ ┤ ┘, ╓ ╟ ╙ ╥ ╫ ╨ ╖ ╢ ╜, ╒ ╞ ╘ ╤ ╪ ╧ ╕ ╡ ╛, ╔ ╠ ╚ ╦ ╬ ╩ ╗ ╣ ╝, │ ─ ║ ═, ▄ █ ▀ ▌ ▐
constexpr LineChar kLineChars[45] = {
    {0xDA, 0x06, false}, {0xC3, 0x07, false}, {0xC0, 0x03, false}, {0xC2, 0x0E, false}, {0xC5, 0x0F, false},
    {0xC1, 0x0B, false}, {0xBF, 0x0C, false}, {0xB4, 0x0D, false}, {0xD9, 0x09, false},
    {0xD6, 0x46, false}, {0xC7, 0x57, false}, {0xD3, 0x13, false}, {0xD2, 0x4E, false}, {0xD7, 0x5F, false},
    {0xD0, 0x1B, false}, {0xB7, 0x4C, false}, {0xB6, 0x5D, false}, {0xBD, 0x19, false},
    {0xD5, 0x26, false}, {0xC6, 0x27, false}, {0xD4, 0x23, false}, {0xD1, 0xAE, false}, {0xD8, 0xAF, false},
    {0xCF, 0xAB, false}, {0xB8, 0x8C, false}, {0xB5, 0x8D, false}, {0xBE, 0x89, false},
    {0xC9, 0x66, false}, {0xCC, 0x77, false}, {0xC8, 0x33, false}, {0xCB, 0xEE, false}, {0xCE, 0xFF, false},
    {0xCA, 0xBB, false}, {0xBB, 0xCC, false}, {0xB9, 0xDD, false}, {0xBC, 0x99, false},
    {0xB3, 0x05, false}, {0xC4, 0x0A, false}, {0xBA, 0x55, false}, {0xCD, 0xAA, false},
    {0xDC, 0x0C, true},  {0xDB, 0x0F, true},  {0xDF, 0x03, true},  {0xDD, 0x0A, true},  {0xDE, 0x05, true},
};

// Returns a pointer into the constant table, or null for a byte that is neither line nor block.
const LineChar* find(std::uint8_t code) {
  for (const LineChar& l : kLineChars)
    if (l.code == code) return &l;
  return nullptr;
}

}  // namespace

int line_direction(std::uint8_t k) {
  const LineChar* l = find(k);
  return l ? l->direction : -1;
}

bool is_block_char(std::uint8_t k) {
  const LineChar* l = find(k);
  return l && l->block;
}

// Blocks are skipped because they reuse the same codes: 0x0F is both the single cross 0xC5 and the
// full block 0xDB.
int line_char_for(int direction) {
  for (const LineChar& l : kLineChars)
    if (!l.block && l.direction == direction) return l.code;
  return -1;
}

std::uint8_t merge_line_chars(std::uint8_t under, std::uint8_t drawn, int mask) {
  const LineChar* old = find(under);
  const LineChar* now = find(drawn);
  // Lines and blocks give their bits different meanings, so a mixed pair is not combined and the
  // new character simply replaces the old.
  if (!old || !now || old->block != now->block) return drawn;
  // The mask trims only the new character. 0xB3 (0x05) over 0xC4 (0x0A) gives 0x0F, the cross
  // 0xC5; with mask 0x01 it gives 0x0B, which is 0xC1.
  const int combined = (now->direction & mask) | old->direction;
  if (now->block) {
    for (const LineChar& l : kLineChars)
      if (l.block && l.direction == combined) return l.code;
    // Lower half 0x0C with left half 0x0A gives 0x0E, which no block has, so the drawn one stays.
    return drawn;
  }
  // A double direction carries its single bit too, so ORing keeps the double.
  const int code = line_char_for(combined);
  return code >= 0 ? static_cast<std::uint8_t>(code) : drawn;
}

void put_line_char(int row, int col, unsigned char internal_char, std::uint16_t attribute, int mask) {
  const Screen& s = screen();
  put_line_char_at(col * s.cell_w, row * s.cell_h, internal_char, attribute, mask);
}

void put_line_char_at(int x, int y, unsigned char internal_char, std::uint16_t attribute, int mask) {
  Screen& s = screen();
  // The divisors are kept at 1 or more in case the cell size is still zero. Rounding down picks
  // the cell to merge with, while the drawing below still uses the exact x and y.
  Cell* cell = s.cell(y / std::max(1, s.cell_h), x / std::max(1, s.cell_w));
  if (!cell) return;
  const std::uint8_t drawn = internal_to_kamenicky(internal_char);
  const std::uint8_t shown = merge_line_chars(static_cast<std::uint8_t>(cell->character), drawn, mask);
  const char32_t cp = kamenicky_to_unicode(shown);
  draw_run(y, x, &cp, 1, attribute);
}

}  // namespace telun::screen
