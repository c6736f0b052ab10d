// lock_manager.h — the byte-range locks of every open file, counted: one table of 254 lock
// nodes, chained per OS file, each with its region and a reference count. The same region
// locked again through the same file only counts up; the OS lock goes with the last unlock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/files.h"

namespace telun::data {

class TableFile;

inline constexpr int kLockNodes = 254;
inline constexpr int kErrLockNotObtained = 28;
inline constexpr int kErrAlreadyLocked = 306;
inline constexpr int kErrLockTableFull = 331;
inline constexpr int kErrNotLocked = 332;
// Attempts in one series of a record lock before error 28 is reported.
inline constexpr int kLockAttemptsPerSeries = 20;

// 0, or -1 when another holder has the region (nothing counted). A new region with every
// node in use raises 331.
int lock_region(os::File* file, std::int64_t offset, std::int64_t length);
// 0, or -1 when the OS refused the unlock; a region this file does not hold raises 332.
int unlock_region(os::File* file, std::int64_t offset, std::int64_t length);
// Regions a file holds (nodes in its chain), and nodes in use in all.
int regions_held(const os::File* file);
int nodes_in_use();
// The file is closing: its nodes are dropped (the OS releases its locks with it); returns how
// many there were.
int forget_file(const os::File* file);

// The region that stands for record n of a table (-1: the header): the header byte 102 for
// tables with a header, the record itself in a headerless table.
struct LockRegion {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};
LockRegion record_region(const TableFile& table, std::int64_t n);
// Locks record n (-1 the header) with retries: series of 20 attempts with a short sleep;
// after each failed series error 28 is reported through the notice hook with the warning
// beep, and another series starts (settings().lock_series: after that many, error 28 is
// raised; 0 never).
void lock_record(TableFile& table, std::int64_t n);
void unlock_record(TableFile& table, std::int64_t n);
// Whether record locks are taken for this table: always with the always-lock setting, else
// in network mode for tables on a remote drive.
bool record_locks_apply(const TableFile& table);

}  // namespace telun::data
