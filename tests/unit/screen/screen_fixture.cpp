// Helpers of the screen fixture.
#include "screen_fixture.h"

#include "platform/os/text.h"
#include "screen/kamenicky.h"
#include "screen/screen_dump.h"
#include "screen/text_writer.h"
#include "screen/windows.h"

namespace telun::screen {

// Text goes in through put, which converts UTF-8 to the internal encoding and writes it inside the
// current window in that window's attribute. It is read back as UTF-8 at screen coordinates:
// row_text cuts one line from the whole dump, while cells reads the buffer directly and keeps
// trailing blanks.
std::string ScreenTest::row_text(int r) {
  const std::string all = dump_text();
  std::size_t start = 0;
  for (int i = 0; i < r; ++i) start = all.find('\n', start) + 1;
  return all.substr(start, all.find('\n', start) - start);
}

std::string ScreenTest::cells(int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) os::append_utf8(out, kamenicky_to_unicode(static_cast<std::uint8_t>(screen().cell(row, c)->character)));
  return out;
}

void ScreenTest::put(int row, int col, const std::string& utf8) {
  const std::string text = os::utf8_to_internal(utf8);
  write_text(row, col, reinterpret_cast<const unsigned char*>(text.data()), text.size(), current_window().attribute);
}

}  // namespace telun::screen
