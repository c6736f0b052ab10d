// text_writer.cpp — expands output text to code points and draws it run by run.
//
// Alignment codes act on the pending run inside its field, the width the run takes at the
// font's wide advance: 0x13 and 0x16 right-aligned, 0x15 centred, 0x14 left-aligned with
// the position moved to the field's end, 0x17 drawn at the narrow advance.
#include "screen/text_writer.h"

#include <algorithm>
#include <vector>

#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/fonts.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace telun::screen {
namespace {

// Empty until set_paging_pause fills it; new_line tests for that before calling, so without a
// function no window pauses.
std::function<int()>& paging_pause() {
  static std::function<int()> pause;
  return pause;
}

// One unit of expanded text: a code point, or a control with its argument.
struct Unit {
  // The value is a code point for character, a 16-bit attribute for attribute and the control code
  // itself for align; the other kinds leave it 0.
  enum Kind { character, attribute, new_line, align, move_right, field_end } kind = character;
  char32_t value = 0;
};

std::vector<Unit> expand(const unsigned char* t, std::size_t n, bool record_form, bool tool_active) {
  std::vector<Unit> out;
  // No input byte yields more than one unit, so n is an upper bound.
  out.reserve(n);
  const int internal = internal_code_page();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = t[i];
    if (c >= 0x20) {
      out.push_back({Unit::character, os::internal_to_unicode(convert_char(c, internal, 0))});
      continue;
    }
    switch (c) {
      case 0x01:
        // The attribute comes low byte first: 01 1E 02 gives 0x021E. When the text ends inside the
        // sequence, the skip below still passes over what is left of it.
        if (i + 2 < n) out.push_back({Unit::attribute, static_cast<char32_t>(t[i + 1] | t[i + 2] << 8)});
        i += 2;
        break;
      case 0x02:
        if (i + 3 < n && t[i + 1] == 0xFD) {
          out.push_back({Unit::character, static_cast<char32_t>(t[i + 2] | t[i + 3] << 8)});
          i += 3;
        } else if (i + 1 < n && t[i + 1] == 0xFE) {
          // Reads 16-bit code points, low byte first, up to the pair 02 FF. The break leaves i on
          // the 02; the increment after the loop and the outer one step past both bytes. Without
          // that pair the run lasts to the end of the text, and an odd last byte is dropped.
          for (i += 2; i + 1 < n; i += 2) {
            const char32_t u = t[i] | t[i + 1] << 8;
            if (u == 0xFF02) break;
            out.push_back({Unit::character, u});
          }
          ++i;
        } else {
          out.push_back({Unit::character, os::internal_to_unicode(c)});
        }
        break;
      case 0x0D:
        // CR LF counts as one new line, a lone CR or LF as one each.
        if (i + 1 < n && t[i + 1] == 0x0A) ++i;
        [[fallthrough]];
      case 0x0A:
      case 0x0C: out.push_back({Unit::new_line}); break;
      case 0x0B: out.push_back({Unit::field_end}); break;
      case 0x08:
      case 0x09:
        if (record_form) out.push_back({Unit::move_right});
        else out.push_back({Unit::character, os::internal_to_unicode(c)});
        break;
      case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
        out.push_back({Unit::align, c});
        break;
      case 0x18: break;
      case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
        if (!tool_active) out.push_back({Unit::character, os::internal_to_unicode(c)});
        break;
      default:
        if (c) out.push_back({Unit::character, os::internal_to_unicode(c)});
    }
  }
  return out;
}

class Writer {
 public:
  Writer(Window& w, std::uint16_t attribute) : w_(w), attribute_(attribute) {}

  // Returns false when the paging pause asked to stop.
  bool run(const std::vector<Unit>& units) {
    // Characters gather in pending_ and are drawn together. A unit that changes position,
    // attribute or font flushes first, so the gathered text is drawn under the state it was
    // collected in.
    for (std::size_t i = 0; i < units.size(); ++i) {
      const Unit& u = units[i];
      switch (u.kind) {
        case Unit::character: {
          char32_t c = u.value;
          // While the mask is negative its magnitude replaces each character except the blank: -42
          // shows character 42 of the internal set.
          if (screen().mask_char < 0 && c != ' ') c = os::internal_to_unicode(static_cast<unsigned char>(-screen().mask_char));
          const int adv = advance();
          // Wrapping is by character, not by word. With the right edge at 640, x at 600 and an
          // advance of 8, a fifth character ends exactly at 640 and stays; a sixth would reach 648
          // and goes to a new line.
          if (w_.wrap && !pending_.empty() && run_x() + pending_width() + adv > w_.inner.right) {
            flush();
            if (!new_line()) return false;
          } else if (w_.wrap && pending_.empty() && w_.x + adv > w_.inner.right && w_.x > w_.inner.left) {
            // Being right of the left edge is required, so a window narrower than one character
            // takes it where it is instead of starting another line first.
            if (!new_line()) return false;
          }
          pending_.push_back(c);
          break;
        }
        case Unit::attribute:
          flush();
          attribute_ = static_cast<std::uint16_t>(u.value);
          // Kept in the window as well, because new_line clears the scrolled-in line with the
          // window's attribute.
          w_.attribute = attribute_;
          select_font(attribute_);
          break;
        case Unit::new_line:
          flush();
          if (!new_line()) return false;
          break;
        case Unit::align: flush(static_cast<int>(u.value)); break;
        case Unit::move_right:
          flush();
          w_.x += advance();
          break;
        case Unit::field_end: flush(); break;
      }
    }
    flush();
    return true;
  }

 private:
  // Metrics are in tenths of a pixel: 84 gives 8. The minimum of 1 keeps the position moving for
  // very small fonts.
  int advance() const { return std::max(1, cell_metrics().width10 / 10); }
  int run_x() const { return w_.x; }
  int pending_width() const { return static_cast<int>(pending_.size()) * advance(); }

  void flush(int align_code = 0) {
    if (pending_.empty()) return;
    const CellMetrics& m = cell_metrics();
    // The field counts the wide advance for each pending character: 5 characters at wide10 = 100
    // make 50 pixels, cut to the room left before the right edge.
    const int field = static_cast<int>(pending_.size()) * std::max(1, m.wide10 / 10);
    const int room = std::max(0, w_.inner.right - w_.x);
    int alignment = 0, limit = room;
    if (align_code == 0x13 || align_code == 0x16) alignment = 2, limit = std::min(field, room);
    if (align_code == 0x15) alignment = 1, limit = std::min(field, room);
    if (align_code == 0x14) limit = std::min(field, room);
    // With no room left the run is discarded and x stays where it is.
    if (limit <= 0) {
      pending_.clear();
      return;
    }
    const int drawn = draw_run(w_.y, w_.x, pending_.data(), static_cast<int>(pending_.size()), attribute_, limit, alignment);
    // Codes 0x13 to 0x16 move to the end of the field, whatever the text's own width; plain runs
    // and 0x17 move by the pixels drawn. If 40 pixels are drawn in a field of 50, x advances by 50
    // or by 40.
    w_.x += (align_code && align_code != 0x17) ? limit : drawn;
    pending_.clear();
  }

  bool new_line() {
    w_.x = w_.inner.left;
    if (w_.paging && paging_pause()) {
      const int lines = std::max(1, w_.inner.height() / std::max(1, w_.line_height));
      // The counter lives in the window, so it carries on from one write_text call to the next. A
      // window 400 pixels high with 16-pixel lines pauses at every 25th new line; an answer of 27
      // stops the output before y moves.
      if (++w_.paging_counter >= lines) {
        w_.paging_counter = 0;
        if (paging_pause()() == 27) return false;
      }
    }
    // Asks whether the next line would fit whole. With bottom 400 and lines of 16, y = 368 moves
    // to 384, while y = 384 stays and the contents scroll up instead. A record-form window does
    // neither, so later text lands on the same last line.
    if (w_.y + 2 * w_.line_height > w_.inner.bottom) {
      if (!w_.record_form)
        scroll_rect(w_.inner.top, w_.inner.left, w_.inner.height(), w_.inner.width(), w_.line_height, w_.attribute, w_.fill);
    } else {
      w_.y += w_.line_height;
    }
    return true;
  }

  Window& w_;
  std::uint16_t attribute_;
  std::vector<char32_t> pending_;
};

}  // namespace

void set_paging_pause(std::function<int()> pause) { paging_pause() = std::move(pause); }

// A negative row or col keeps the window's current position in that direction. A row too far down
// is held to the last whole line: row 30 in a window from 0 to 400 with 16-pixel lines gives y =
// 384, not 480.
void write_text(int row, int col, const unsigned char* text, std::size_t length, std::uint16_t attribute,
                int channel, int mode) {
  if (channel != 0 || !text) return;
  Screen& s = screen();
  if (s.canvas.empty()) return;
  Window& w = current_window();
  if (row >= 0) w.y = std::min(w.inner.top + row * w.line_height, std::max(w.inner.top, w.inner.bottom - w.line_height));
  if (col >= 0) w.x = std::min(w.inner.left + col * w.advance, w.inner.right);
  w.attribute = attribute;
  // Must come before the Writer runs, since its wrapping and fields are computed from the cell
  // metrics.
  select_font(attribute);
  const std::vector<Unit> units = expand(text, std::min(length, kMaxWriteLength), w.record_form, s.tool_active);
  Writer writer(w, attribute);
  begin_batch();
  // The result is not needed: after a stop the remaining units are dropped, and the batch is still
  // closed and the caret handled as usual.
  writer.run(units);
  end_batch();
  // Only the caret is held back in this mode; w.x and w.y have already moved on, and the next
  // write continues from there.
  if (mode != kModeKeepPosition) set_caret_at(w.x, w.y);
}

// Counts characters, not bytes: the attribute sequence 01 and its two bytes count nothing, 02 FD
// with its two bytes counts one, and codes 0x13 to 0x18 count nothing. 01 1E 00 41 42 15 gives 2.
int text_cells(std::string_view t) {
  int n = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == 0x01) i += 2;
    else if (c == 0x02 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0xFD) i += 3, ++n;
    else if (c < 0x13 || c > 0x18) ++n;
  }
  return n;
}

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The test includes the end itself, so empty text gives one empty line and "a\r\n" gives "a" and
  // an empty one.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n\f", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

}  // namespace telun::screen
