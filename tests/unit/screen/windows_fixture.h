// Windows over a screen filled with coloured letters, and snapshots of canvas and cells.
#pragma once

#include <string>
#include <vector>

#include "screen/commands.h"
#include "screen/screen_dump.h"
#include "screen_fixture.h"

namespace telun::screen {

// Fills all 25 rows with letters and later compares pixels, text and attributes, so equal
// snapshots mean that a window left no trace. Attributes are kept separately because the text dump
// carries no colours and drops trailing blanks.
class WindowsTest : public ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  int bits_per_pixel() const override { return GetParam(); }

  void fill_screen() {
    for (int r = 0; r < 25; ++r) {
      // Neighbouring rows differ in both letter and background: row 3 is 'd' in 0x38.
      cmd_set_attr(static_cast<std::uint16_t>(0x08 + (r % 7) * 0x10));
      put(r, 0, std::string(80, static_cast<char>('a' + r % 26)));
    }
  }
  struct Snapshot {
    std::vector<std::uint8_t> dib;
    std::string text;
    std::vector<std::uint16_t> attributes;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    Snapshot s{screen().canvas.dib(), dump_text(), {}};
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) s.attributes.push_back(screen().cell(r, c)->attribute);
    return s;
  }
};

}  // namespace telun::screen
