// table_settings.h — run-time settings the table layer reads, and its hooks to other layers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace telun::data {

struct TableSettings {
  // Scrambling: the configured table key (0 = none), the built-in key (a setting of its own so
  // that a site can change it; the default is what every reader and writer uses unless told)
  // and whether tables scrambled with the built-in key may be opened.
  std::uint16_t table_key = 0;
  bool table_key_set = false;
  std::uint16_t builtin_key = 0x5A3C;
  bool allow_builtin_key = true;

  bool network_mode = false;        // other stations may use the tables at the same time
  bool change_map = false;          // tables created in network mode get a change map
  bool check_records = true;        // verify record checksums on read
  bool quiet_check = false;         // a bad record is re-read once, then returned as zeros
  int file_name_check = 0;          // 2 and above: warn on name case mismatches
  int system_fields = 0;            // 2: every text structure gets `~`
  bool numeric_as_text = false;     // numbers go into new ".dbf" files as C fields
  int cache_check_ms = 50;          // how old a shared table's read cache may get unchecked
  int lock_wait_ms = 2000;          // how long an append waits for the header lock

  // Filled by other layers; empty hooks fall back to harmless defaults.
  std::function<std::string()> author;  // the value of $autor ("" when unset)
  std::function<void(const std::string& text)> warning;  // message box with the names
  std::function<int()> program_line;    // the current program line for warnings
};

TableSettings& settings();

}  // namespace telun::data
