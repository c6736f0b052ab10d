// line_glyphs.cpp — box-drawing arms, blocks, shades and triangles rasterised by rule.
#include "screen/line_glyphs.h"

#include <algorithm>
#include <cstring>

namespace telun::screen {
namespace {

// Rasterises box lines, blocks, shades and triangles into a one-bit-per-pixel buffer owned by the
// caller. A code point is first checked against the supported set, then the buffer is cleared and
// the shape is built from filled rectangles or single pixels, with sizes derived from the cell.
// Box characters come from this table, indexed by code point minus 0x2500, with two bits of weight
// for each arm; a zero entry means the character is not drawn here.
constexpr std::uint8_t kBoxArms[128] = {
#include "screen/box_arms.inc"
};

// The values are the two-bit codes stored in kBoxArms, so they can't be renumbered alone.
enum Weight { kNone = 0, kLight = 1, kHeavy = 2, kDouble = 3 };
// The value is the position of the arm's bit pair in the table entry, and also the direction
// passed to draw_triangle.
enum Arm { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

class Bitmap {
 public:
  // Clears height times stride bytes, which the caller must have allocated; a width of 9 needs 2
  // bytes per row.
  Bitmap(int w, int h, std::uint8_t* bits) : w_(w), h_(h), stride_((w + 7) / 8), bits_(bits) {
    std::memset(bits_, 0, static_cast<std::size_t>(stride_) * h_);
  }
  void set(int x, int y, bool on = true) {
    // Pixels outside the bitmap are dropped, so shapes may overshoot small cells.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    std::uint8_t& b = bits_[y * stride_ + x / 8];
    // The leftmost pixel is the top bit: x = 10 is mask 0x20 in byte 1.
    const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x % 8));
    b = on ? (b | m) : (b & ~m);
  }
  // Corners are clipped to the bitmap, and a rectangle whose end lies before its start draws
  // nothing. Callers rely on this when a size rounds down to zero.
  void fill(int x0, int y0, int x1, int y1, bool on = true) {  // inclusive corners
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) set(x, y, on);
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_, stride_;
  std::uint8_t* bits_;
};

void draw_box(Bitmap& b, std::uint8_t arms_word) {
  int arm[4];
  // An entry of 0x11 decodes to light up and light down, with no arm to the sides.
  for (int i = 0; i < 4; ++i) arm[i] = (arms_word >> (2 * i)) & 3;
  const int cx = (b.w() - 1) / 2, cy = (b.h() - 1) / 2;
  // An 8 by 16 cell gives centre (3, 7), thickness 1 by 1 and offsets gx 1, gy 2. The minimum of 1
  // keeps lines visible in tiny cells.
  const int tx = std::max(1, b.w() / 8), ty = std::max(1, b.h() / 16);  // light thickness
  const int gx = std::max(1, b.w() / 8), gy = std::max(1, b.h() / 8);   // double half gap
  const bool vertical_double = arm[kUp] == kDouble || arm[kDown] == kDouble;
  const bool horizontal_double = arm[kLeft] == kDouble || arm[kRight] == kDouble;
  // Double arms: a band as wide as both lines, then the gap between them carved out.
  auto band = [&](int a, bool carve) {
    // When a crossing arm is double too, the band runs past the centre to the far line, which
    // closes the outer corner.
    const bool perp = (a == kUp || a == kDown) ? horizontal_double : vertical_double;
    switch (a) {
      case kUp:
        if (carve) b.fill(cx, 0, cx + tx - 1, cy, false);
        else b.fill(cx - gx, 0, cx + gx + tx - 1, perp ? cy + gy : cy);
        break;
      case kDown:
        if (carve) b.fill(cx, cy, cx + tx - 1, b.h() - 1, false);
        else b.fill(cx - gx, perp ? cy - gy : cy, cx + gx + tx - 1, b.h() - 1);
        break;
      case kLeft:
        if (carve) b.fill(0, cy, cx, cy + ty - 1, false);
        else b.fill(0, cy - gy, perp ? cx + gx : cx, cy + gy + ty - 1);
        break;
      case kRight:
        if (carve) b.fill(cx, cy, b.w() - 1, cy + ty - 1, false);
        else b.fill(perp ? cx - gx : cx, cy - gy, b.w() - 1, cy + gy + ty - 1);
        break;
    }
  };
  // All bands are filled before any gap is carved, otherwise a later band would refill a gap at
  // the crossing. In an 8 by 16 cell a vertical band covers columns 2 to 4 and carving column 3
  // leaves two lines; a horizontal one covers rows 5 to 9 and loses row 7.
  for (int a = 0; a < 4; ++a)
    if (arm[a] == kDouble) band(a, false);
  for (int a = 0; a < 4; ++a)
    if (arm[a] == kDouble) band(a, true);
  // Light and heavy arms run from the edge to the centre, past it by the double gap when a
  // crossing arm is double so that they meet both of its lines.
  for (int a = 0; a < 4; ++a) {
    if (arm[a] != kLight && arm[a] != kHeavy) continue;
    // Used as a number: a heavy arm gets one extra pixel to the left or above.
    const int heavy = arm[a] == kHeavy;
    switch (a) {
      case kUp:
        b.fill(cx - heavy, 0, cx + tx - 1, horizontal_double ? cy + gy + ty - 1 : cy + ty - 1);
        break;
      case kDown:
        b.fill(cx - heavy, horizontal_double ? cy - gy : cy, cx + tx - 1, b.h() - 1);
        break;
      case kLeft:
        b.fill(0, cy - heavy, vertical_double ? cx + gx + tx - 1 : cx + tx - 1, cy + ty - 1);
        break;
      case kRight:
        b.fill(vertical_double ? cx - gx : cx, cy - heavy, b.w() - 1, cy + ty - 1);
        break;
    }
  }
}

// The patterns repeat every 4 columns and 4 rows, so they continue across cells whose sides are
// multiples of 4. Level 1 sets x = 0, 4 in row 0 and x = 2, 6 in row 2; level 3 leaves holes at
// the opposite places in those rows.
void draw_shade(Bitmap& b, int level) {  // level 1..3 quarters of the pixels set
  for (int y = 0; y < b.h(); ++y)
    for (int x = 0; x < b.w(); ++x) {
      bool on = false;
      if (level == 1) on = (y % 2 == 0) && ((x + (y / 2) * 2) % 4 == 0);
      if (level == 2) on = (x + y) % 2 == 0;
      if (level == 3) on = !((y % 2 == 0) && ((x + (y / 2) * 2) % 4 == 2));
      if (on) b.set(x, y);
    }
}

void draw_triangle(Bitmap& b, int direction) {  // direction as the arms: up, right, down, left
  const int w = b.w(), h = b.h();
  if (direction == kUp || direction == kDown) {
    const int top = h / 4, bottom = h - h / 4 - 1, rows = std::max(1, bottom - top);
    for (int y = top; y <= bottom; ++y) {
      const int t = direction == kUp ? y - top : bottom - y;
      // At 8 by 16 the rows run from 4 to 11: half grows from 0 to 3, so the shape widens from
      // columns 3..4 to 0..7.
      const int half = t * (w - 1) / (2 * rows);
      b.fill((w - 1) / 2 - half, y, w / 2 + half, y);
    }
  } else {
    const int top = h / 4, bottom = h - h / 4 - 1, mid = (top + bottom) / 2;
    const int span = std::max(1, mid - top);
    for (int y = top; y <= bottom; ++y) {
      // With height 16, mid is 7 and span 3, so rows 4 to 10 mirror about row 7. Row 11 gets a
      // negative length, which fill ignores.
      const int len = (span - std::abs(y - mid)) * (w - 1) / span;
      if (direction == kRight) b.fill(0, y, len, y);
      else b.fill(w - 1 - len, y, w - 1, y);
    }
  }
}

}  // namespace

bool is_ruled_glyph(char32_t cp) {
  if (cp >= 0x2500 && cp < 0x2580) return kBoxArms[cp - 0x2500] != 0;
  if (cp >= 0x2580 && cp <= 0x2593) return true;
  return cp == 0x25B2 || cp == 0x25BA || cp == 0x25BC || cp == 0x25C4;
}

bool draw_ruled_glyph(char32_t cp, int width, int height, std::uint8_t* bits) {
  // Checked before the Bitmap exists, because its constructor clears the buffer.
  if (!is_ruled_glyph(cp) || width <= 0 || height <= 0) return false;
  Bitmap b(width, height, bits);
  const int w = width, h = height;
  if (cp < 0x2580) {
    draw_box(b, kBoxArms[cp - 0x2500]);
    return true;
  }
  switch (cp) {
    case 0x2580: b.fill(0, 0, w - 1, h / 2 - 1); break;                    // upper half
    case 0x2588: b.fill(0, 0, w - 1, h - 1); break;                        // full block
    case 0x258C: b.fill(0, 0, w / 2 - 1, h - 1); break;                    // left half
    // Starts where the left half ends, so an odd width leaves no gap: 9 columns split into 0..3
    // and 4..8.
    case 0x2590: b.fill(w / 2, 0, w - 1, h - 1); break;                    // right half
    case 0x2591: draw_shade(b, 1); break;
    case 0x2592: draw_shade(b, 2); break;
    case 0x2593: draw_shade(b, 3); break;
    case 0x2594: b.fill(0, 0, w - 1, std::max(1, h / 8) - 1); break;        // upper eighth
    case 0x2595: b.fill(w - std::max(1, w / 8), 0, w - 1, h - 1); break;    // right eighth
    case 0x25B2: draw_triangle(b, kUp); break;
    case 0x25BA: draw_triangle(b, kRight); break;
    case 0x25BC: draw_triangle(b, kDown); break;
    case 0x25C4: draw_triangle(b, kLeft); break;
    default:
      if (cp >= 0x2581 && cp <= 0x2587) {  // lower eighths
        const int n = static_cast<int>(cp - 0x2580);
        // Rounded to the nearest row: 3 eighths of 14 rows is (42 + 4) / 8 = 5.
        b.fill(0, h - (h * n + 4) / 8, w - 1, h - 1);
      } else if (cp >= 0x2589 && cp <= 0x258F) {  // left eighths
        // These code points run from wide to narrow: 0x2589 is 7 eighths, 0x258F is 1.
        const int n = 8 - static_cast<int>(cp - 0x2588);
        b.fill(0, 0, (w * n + 4) / 8 - 1, h - 1);
      }
  }
  return true;
}

}  // namespace telun::screen
