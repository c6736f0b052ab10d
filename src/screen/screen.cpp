// screen.cpp — screen set-up, the cell buffer and the code of a cell.
#include "screen/screen.h"

#include <algorithm>

#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/charset.h"
#include "screen/fonts.h"
#include "screen/kamenicky.h"
#include "screen/screen_context.h"
#include "screen/screen_settings.h"
#include "screen/windows.h"
#include "shell/config.h"

namespace telun::screen {

// Sets up the screen and converts between characters and cells. Start-up with a configuration
// stores fonts and colours first, then the other init_screen derives cell size, canvas and buffers
// from them and resets windows and the main context. The screen and settings objects are shared
// and created on first use, and cell pointers go stale in meaning when a new set-up changes the
// column count.
Screen& screen() {
  static Screen s;
  return s;
}

ScreenSettings& settings() {
  static ScreenSettings s;
  return s;
}

std::vector<std::string> config_directories(const shell::RunConfig& config) {
  std::vector<std::string> dirs;
  // Trailing slashes are removed before the comparison so that two spellings of one directory
  // count as a duplicate. The home directory is added first and keeps its place.
  auto add = [&](const std::string& windows_dir) {
    std::string host = os::host_path(os::internal_to_utf8(windows_dir));
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (!host.empty() && std::find(dirs.begin(), dirs.end(), host) == dirs.end()) dirs.push_back(host);
  };
  add(config.home_dir);
  for (const std::string& d : config.search_path) add(d);
  return dirs;
}

// True when the option is present with a value other than empty or "0".
bool window_fonts_asked(const shell::RunConfig& config) {
  const auto it = config.named_options.find("fm");
  return it != config.named_options.end() && !it->second.empty() && it->second != "0";
}

// 0 means the mode has no fixed row count and the requested size applies.
int text_mode_rows(int mode) { return mode == 13 ? 25 : mode == 15 ? 28 : mode == 25 ? 30 : 0; }

// A column out of range becomes 0 and a row is clamped. Row r itself is allowed because the buffer
// has one row more than the screen. Null is returned only while there are no columns.
Cell* Screen::cell(int row, int col) {
  const int c = columns.load(std::memory_order_relaxed), r = rows.load(std::memory_order_relaxed);
  if (c <= 0) return nullptr;
  if (col < 0 || col >= c) col = 0;
  row = std::clamp(row, 0, r);
  return cells() + static_cast<std::size_t>(row) * c + col;
}

std::uint16_t cell_char_of(char32_t cp) {
  if (cp < 0x80) return static_cast<std::uint16_t>(cp);
  // A real question mark was handled above, so '?' here means that the internal set lacks the
  // character.
  if (cp < 10000 && os::unicode_to_internal(cp) != '?') return internal_to_kamenicky(os::unicode_to_internal(cp));
  // Line characters of code page 1 that the internal set has no byte for.
  const int pc = unicode_to_kamenicky(cp);
  // 2 is stored for a code point that neither set can express.
  return pc >= 0 ? static_cast<std::uint16_t>(pc) : 2;
}

void init_screen(const ScreenSetup& setup) {
  Screen& s = screen();
  s.mode = setup.mode;
  const int mode_rows = text_mode_rows(setup.mode);
  int width = setup.width, height = setup.height, cell_h = setup.cell_height;
  if (mode_rows) {
    // Mode 25 has 30 rows and needs 480 pixels for 16-pixel cells; with a height of 400 it uses
    // 14, giving 420.
    cell_h = setup.height < mode_rows * 16 ? 14 : 16;
    width = 640;
    height = mode_rows * cell_h;
  }
  setup_fonts(cell_h, setup.window_fonts);
  s.window_fonts = setup.window_fonts;
  // Read after setup_fonts, which is given the cell height. Metrics are in tenths, so 80 becomes 8
  // pixels.
  const CellMetrics& m = cell_metrics();
  s.unit_w = std::max(1, m.width10 / 10);
  s.unit_h = std::max(1, m.height10 / 10);
  if (s.window_fonts) {
    s.cell_w = kFineCellWidth;
    s.cell_h = kFineCellHeight;
  } else {
    s.cell_w = s.unit_w;
    s.cell_h = s.unit_h;
  }
  const int columns = std::max(1, width / s.cell_w);
  const int rows = std::max(1, height / s.cell_h);
  // Text modes get a canvas of exactly whole cells; otherwise the requested size is kept, with any
  // remainder beyond the last cell.
  s.canvas.create(mode_rows ? columns * s.cell_w : width, mode_rows ? rows * s.cell_h : height,
                  setup.bits_per_pixel, 3 * s.unit_h);
  s.store.assign(static_cast<std::size_t>(rows + 1) * columns * 2 * 4 + 131712, 0);
  // Left empty outside window-font mode, so it must not be indexed there.
  s.fine_offsets.assign(s.window_fonts ? static_cast<std::size_t>(rows + 1) * columns : 0, 0);
  s.columns.store(columns);
  s.rows.store(rows);
  s.row_stride.store(columns * 2);
  s.batch_depth = 0;
  s.dirty = {};
  s.mask_char = 0;
  Cell* c = s.cells();
  // Includes the extra row that cell() can return.
  for (int i = 0; i < (rows + 1) * columns; ++i) c[i] = Cell{' ', kDefaultAttribute};
  s.canvas.fill(0, 0, s.canvas.width(), s.canvas.height(), s.canvas.pixel_value(0, colors().table[0]));
  reset_windows();
  ScreenContext& main = screen_context(0);
  main.in_use = true;
  main.canvas_width = main.client_width = s.canvas.width();
  main.scroll_x = main.scroll_y = 0;
  main.canvas_height = main.client_height = s.canvas.height();
  // Goes straight to the host because the batch depth was reset above.
  invalidate(0, s.canvas.width(), 0, s.canvas.height());
}

void init_screen(const shell::RunConfig& config) {
  settings().font_dirs = config_directories(config);
  settings().font_config = config.font_config;
  settings().window_fonts = window_fonts_asked(config);
  // Must precede the set-up call below, which fills the canvas with colour 0 of this table.
  colors() = colors_from_config(config);
  ScreenSetup setup;
  setup.width = config.screen_width;
  setup.height = config.screen_height;
  setup.bits_per_pixel = platform::host().color_depth();
  setup.window_fonts = settings().window_fonts;
  init_screen(setup);
}

}  // namespace telun::screen
