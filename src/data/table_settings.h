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
  // Record locks of table access: with always_lock every table is shared and locked whatever
  // its drive (several users on one machine share local tables too); without it, only in
  // network mode and only on remote drives.
  bool always_lock = true;
  int lock_series = 0;              // failed series of 20 attempts before error 28 is raised (0: never)
  int lock_retry_ms = 5;            // sleep between two attempts
  bool flush_writes = false;        // each record write goes to the disk, then the probe byte
  bool new_rda = true;              // .newrda: new fixed-length tables get the table header

  // Notices of the lock layer: error 28 after a failed series (shown with the warning beep),
  // and "Ještě uzamčeno" for a file closed with regions still locked. Empty: nothing shown.
  std::function<void(int number, const std::string& name)> lock_notice;
  std::function<void(const std::string& text)> status_line;

  // Filled by other layers; empty hooks fall back to harmless defaults.
  std::function<std::string()> author;  // the value of $autor ("" when unset)
  std::function<void(const std::string& text)> warning;  // message box with the names
  std::function<int()> program_line;    // the current program line for warnings
};

TableSettings& settings();

}  // namespace telun::data
