// menu_file.h — menu sources (".mnu") compiled into menu files (".xmn") and menu files run as
// cascades of choice lists.
//
// A menu file is a 32-bit length and that many bytes of 44-byte entries, then the texts, each
// ended by a zero byte. Entry (little-endian): 0 the item text's offset in the text part, 4 the
// value text's offset, 8 the key code, 12 the hot letter, 13..27 zero; 28 flags (bits 0..9 the
// level, 0x400 first item of its list, 0x1000 an item with text); 30 last entry of its list;
// 31 has a text; 32 offset from this entry to the next of its list (0: last); 36 offset to the
// first entry of its submenu (0: none); 40 zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telun::ui {

inline constexpr std::size_t kMenuEntryBytes = 44;
// Menus whose entries take more than this many bytes run from a swap file.
inline constexpr std::size_t kMenuMemoryBytes = 64 * 1024;

struct MenuCompileResult {
  int error = 0;                      // the last error code (0: none)
  std::vector<std::string> messages;  // " xxxxx - message" per error (UTF-8)
  std::size_t entries = 0;
};

// Compiles a source (host path) into the menu file `target` (host path).
MenuCompileResult compile_menu(const std::string& source, const std::string& target);

struct MenuFileChoice {
  bool chosen = false;
  std::string value, text;
  unsigned key = 0;
};

// Runs a menu file (host path): error 44 when it cannot be read or is damaged.
MenuFileChoice run_menu_file(const std::string& path, int row, int col);

// The name of the swap file of menu number n ("bigtttxx.men" in the home directory).
std::string menu_swap_path(int n);

}  // namespace telun::ui
