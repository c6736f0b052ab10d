// lock_manager.cpp — the lock node table, record regions and the record lock's retries.
#include "data/lock_manager.h"

#include <array>
#include <mutex>
#include <unordered_map>

#include "data/remote_drive.h"
#include "data/table_file.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {


// Counts byte-range locks per open file, so that the OS sees one lock for a region however often
// it is taken. One process-wide table behind a mutex holds the nodes; a map gives the head of each
// file's chain, linked by slot number. Record locking sits on top: it turns a record number into a
// region, then retries the region lock until it is obtained or the configured series run out. A
// lock and its unlock must name the same file and region, since that pair is the search key.
struct Node {
  std::uint8_t next = 0;    // next slot of the same file's chain, 0 at its end
  std::uint8_t count = 0;   // 0: the slot is free
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

struct Locks {
  std::mutex mutex;
  // Slot 0 stays empty because a link of 0 means the end of a chain; the last slot, 254, still
  // fits the 8-bit links.
  std::array<Node, kLockNodes + 1> nodes{};  // slot 0 unused
  std::unordered_map<const os::File*, std::uint8_t> heads;
};

Locks& locks() {
  static Locks l;
  return l;
}

// The slot holding the region in the file's chain, and the slot before it (0: the head).
int find_node(Locks& l, const os::File* file, std::int64_t offset, std::int64_t length, int& before) {
  before = 0;
  const auto head = l.heads.find(file);
  if (head == l.heads.end()) return 0;
  for (int i = head->second; i; before = i, i = l.nodes[i].next)
    if (l.nodes[i].offset == offset && l.nodes[i].length == length) return i;
  return 0;
}

}  // namespace

int lock_region(os::File* file, std::int64_t offset, std::int64_t length) {
  Locks& l = locks();
  std::lock_guard guard(l.mutex);
  int before = 0;
  if (const int i = find_node(l, file, offset, length, before)) {
    // The count is 8 bits wide: one more would wrap it to 0, which marks a free slot.
    if (l.nodes[i].count == 255) raise_error(kErrLockTableFull);
    ++l.nodes[i].count;
    return 0;
  }
  int free_slot = 0;
  for (int i = 1; i <= kLockNodes && !free_slot; ++i)
    if (l.nodes[i].count == 0) free_slot = i;
  if (!free_slot) raise_error(kErrLockTableFull);
  // The OS lock comes before any change to the table, so a refusal leaves nothing to undo.
  if (!file->lock(offset, length)) return -1;
  auto& head = l.heads[file];
  // The new node goes in front. For a file without a chain the map has just supplied 0, which ends
  // the chain.
  l.nodes[free_slot] = Node{head, 1, offset, length};
  head = static_cast<std::uint8_t>(free_slot);
  return 0;
}

int unlock_region(os::File* file, std::int64_t offset, std::int64_t length) {
  Locks& l = locks();
  std::lock_guard guard(l.mutex);
  int before = 0;
  const int i = find_node(l, file, offset, length, before);
  if (!i) raise_error(kErrNotLocked);
  if (--l.nodes[i].count) return 0;
  // The emptied node is unlinked; a file's map entry goes with its last node, so an entry in the
  // map means a non-empty chain.
  if (before) l.nodes[before].next = l.nodes[i].next;
  else if (l.nodes[i].next) l.heads[file] = l.nodes[i].next;
  else l.heads.erase(file);
  l.nodes[i] = Node{};
  return file->unlock(offset, length) ? 0 : -1;
}

int regions_held(const os::File* file) {
  Locks& l = locks();
  std::lock_guard guard(l.mutex);
  const auto head = l.heads.find(file);
  int n = 0;
  if (head != l.heads.end())
    for (int i = head->second; i; i = l.nodes[i].next) ++n;
  return n;
}

int nodes_in_use() {
  Locks& l = locks();
  std::lock_guard guard(l.mutex);
  int n = 0;
  for (int i = 1; i <= kLockNodes; ++i) n += l.nodes[i].count != 0;
  return n;
}

int forget_file(const os::File* file) {
  Locks& l = locks();
  std::lock_guard guard(l.mutex);
  const auto head = l.heads.find(file);
  if (head == l.heads.end()) return 0;
  int n = 0;
  for (int i = head->second; i;) {
    // The link has to be read before the node is cleared.
    const int next = l.nodes[i].next;
    l.nodes[i] = Node{};
    ++n;
    i = next;
  }
  l.heads.erase(head);
  return n;
}

LockRegion record_region(const TableFile& table, std::int64_t n) {
  if (table.headerless() && n != -1) {
    // The sign is dropped, so -5 and 5 name the same record. With records of 100 bytes, record 3
    // starts 200 bytes after the data start.
    const std::int64_t record = n < 0 ? -n : n;
    const std::int64_t length = table.record_length();
    return {table.base() + table.data_start() + (record - 1) * length, length};
  }
  // All records of a table with a header share this byte: locking a second one through the same
  // file only raises the count.
  return {table.base() + kHeaderLockByte, 1};
}

void lock_record(TableFile& table, std::int64_t n) {
  os::File* file = table.os_file();
  if (!file) return;
  const LockRegion r = record_region(table, n);
  const auto& s = settings();
  for (int series = 1;; ++series) {
    for (int attempt = 0; attempt < kLockAttemptsPerSeries; ++attempt) {
      if (lock_region(file, r.offset, r.length) == 0) return;
      // The sleep happens outside `lock_region`, so the mutex is free and other threads can unlock
      // meanwhile.
      os::sleep_ms(s.lock_retry_ms);
    }
    // Tested before the notice: with `lock_series` 3 there are 60 attempts, a notice after the
    // first and second series, and the error after the third.
    if (s.lock_series > 0 && series >= s.lock_series) raise_error(kErrLockNotObtained, table.path());
    if (s.lock_notice) s.lock_notice(kErrLockNotObtained, table.path());
  }
}

void unlock_record(TableFile& table, std::int64_t n) {
  os::File* file = table.os_file();
  if (!file) return;
  const LockRegion r = record_region(table, n);
  unlock_region(file, r.offset, r.length);
}

bool record_locks_apply(const TableFile& table) {
  if (!table.os_file()) return false;
  const auto& s = settings();
  return s.always_lock || (s.network_mode && on_remote_drive(table.path()));
}

}  // namespace telun::data
