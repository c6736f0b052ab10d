// stored_table.cpp — the open file of a table, and reading, rewriting and deleting records
// with their checksums, system fields and journal.
#include "data/lock_manager.h"
#include "data/stored_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/journal.h"
#include "data/open_files.h"
#include "data/record_checksum.h"
#include "data/record_stamps.h"
#include "data/sort_state.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"
#include "shell/run_error.h"

namespace telun::data {

// Carries what file-based tables share, from opening the file through a shared handle to reading,
// rewriting and deleting records. Reads fetch the bytes, check the checksum and then work out the
// status. A rewrite compares, journals, stamps, stores and tells the observer, in that order,
// before the sorted prefix is corrected; deletion is a read followed by such a rewrite. The record
// count, last identifier and table checksum in header_ are shared by these steps, and drivers add
// their own behaviour through the virtual hooks.
void StoredTable::begin_create(const std::string& host_path, const Structure& s, const CreateOptions& options) {
  path_ = host_path;
  if (s.empty() || s.record_bytes() == 0 || s.record_bytes() > 0xFFFF) fail(kErrBadStructure);
  structure_ = s;
  network_ = options.network;
  record_length_ = s.record_bytes();
}

void StoredTable::attach(int file_number, std::int64_t base, std::int64_t limit) {
  file_number_ = file_number;
  io_.attach(shared_file(file_number), base);
  io_.set_limit(limit);
}

void StoredTable::open_file(bool create) {
  int error = 0;
  const int n = open_shared(path_, create ? FileAccess::create : FileAccess::read, error);
  if (n < 0) fail(create ? 326 : 44);
  attach(n, 0);
}

void StoredTable::apply_scrambling(ScrambleMode mode, std::uint16_t salt) {
  salt_ = salt;
  const auto& s = settings();
  if (mode == ScrambleMode::configured_key) {
    if (!s.table_key_set) fail(kErrNoScrambleKey);
    io_.set_scrambler(Scrambler(s.table_key, salt));
  } else if (mode == ScrambleMode::builtin_key) {
    if (!s.allow_builtin_key) fail(kErrKeyNotAllowed);
    io_.set_scrambler(Scrambler(s.builtin_key, salt));
  } else {
    // An empty scrambler replaces one set earlier, so a table without scrambling does not keep
    // using an old key.
    io_.set_scrambler(Scrambler());
  }
}

void StoredTable::setup_cache() { io_.configure_cache(network_, true); }

void StoredTable::lock_waiting(std::int64_t offset, std::int64_t length) {
  os::File* f = io_.file();
  const std::int64_t deadline = os::monotonic_ms() + settings().lock_wait_ms;
  // The lock is tried before the deadline is looked at, so even a wait of 0 makes one attempt.
  while (lock_region(f, offset, length) != 0) {
    if (os::monotonic_ms() > deadline) fail(kErrRecordLocked);
    os::sleep_ms(1);
  }
}

void StoredTable::release() {
  if (file_number_ < 0) return;
  // The I/O object lets go of the file before the shared handle is closed. Setting the number to
  // -1 makes a second call harmless.
  io_.detach();
  close_shared(file_number_);
  file_number_ = -1;
}

void StoredTable::close_quietly() {
  try {
    close();
  } catch (const RunError&) {
  }
}

bool StoredTable::is_deleted(const std::uint8_t* record) const {
  // Memory images keep the status in the low two bits of the word at byte 6, other tables in the
  // top bit of the first word. A record too short to hold that word counts as live.
  if (structure_.flags() & sf::kMemoryImage) return record_length_ >= 8 && (get16(record + 6) & 3) != 0;
  return record_length_ >= 2 && (get16(record) & 0x8000);
}

bool StoredTable::checksum_fails(const std::uint8_t* record) const {
  return checksums_ && !checksum_holds(record, checksum_word_);
}

std::uint32_t StoredTable::stored_length(std::uint32_t length) const {
  if (!length || length > record_length_) length = record_length_;
  // With a record length of 200 and a fixed part of 80, a length of 0 or 300 gives 200, 50 is
  // raised to 80, and 120 stays.
  if (variable_length() && length < structure_.fixed_bytes()) length = std::min(structure_.fixed_bytes(), record_length_);
  return length;
}

int StoredTable::read_at(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length) {
  std::int64_t position = record_position(n);
  std::uint32_t len = record_length_;
  if (variable_length()) locate_variable(n, position, len);
  if (io_.read(position, buffer, len) != long(len)) fail(kErrRecordRead);
  // Clears the tail after a shorter variable-length record, so the buffer holds record_length_
  // defined bytes. The located length must not exceed record_length_.
  std::memset(buffer + len, 0, record_length_ - len);
  if (length) *length = len;
  return kRecordLive;
}

int StoredTable::read(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length) {
  if (length) *length = 0;
  if (n == 0) {
    std::memset(buffer, 0, record_length_);
    return kRecordMissing;
  }
  if (n > header_.record_count) {
    refresh_count();  // another station may have appended since
    if (n > header_.record_count) {
      std::memset(buffer, 0, record_length_);
      return kRecordMissing;
    }
  }
  read_at(n, buffer, length);
  if (settings().check_records && checksum_fails(buffer)) {
    if (!settings().quiet_check) raise_error(kErrChecksum, path_ + " " + std::to_string(n));
    // In quiet mode the record is read once more without the cached bytes, in case those were
    // stale; if it fails again the caller gets zeros.
    io_.drop_cache();
    read_at(n, buffer, length);
    if (checksum_fails(buffer)) std::memset(buffer, 0, record_length_);
  }
  current_ = n;
  return is_deleted(buffer) ? kRecordDeleted : kRecordLive;
}

std::uint32_t StoredTable::read_run(std::uint32_t first, std::uint32_t count, std::uint8_t* buffer, int* states) {
  const bool contiguous = (kind() == TableKind::rda || kind() == TableKind::container_member) && !variable_length();
  if (!contiguous || first == 0 || count == 0) return TableFile::read_run(first, count, buffer, states);
  if (first + count - 1 > header_.record_count) refresh_count();
  if (first > header_.record_count) return 0;
  // Cuts the run at the last record: from 95, a request for 10 in a table of 100 gives 6.
  count = std::min(count, header_.record_count - first + 1);
  const std::size_t bytes = std::size_t(count) * record_length_;
  if (io_.read(record_position(first), buffer, bytes) != long(bytes)) fail(kErrRecordRead);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t* record = buffer + std::size_t(i) * record_length_;
    // A record whose checksum fails is read again alone, which reports it.
    if (settings().check_records && checksum_fails(record)) states[i] = read(first + i, record);
    else states[i] = is_deleted(record) ? kRecordDeleted : kRecordLive;
  }
  current_ = first + count - 1;
  return count;
}

void StoredTable::prepare_write(std::uint8_t* buffer, bool is_new, const std::uint8_t* old) {
  if (structure_.has_system_fields()) {
    if (is_new) ++header_.last_identifier;
    // System fields are stamped before the checksum, which has to match the bytes finally written.
    stamp_system_fields(structure_, buffer, record_length_, is_new, header_.last_identifier);
  }
  if (!checksums_) return;
  const std::uint16_t before = old ? get16(old + 2 * checksum_word_) : 0;
  const std::uint16_t after = stamp_checksum(buffer, checksum_word_);
  // The table checksum is a running 16-bit sum, so the old record's share is swapped for the new
  // one: 0x1000 with 0x0200 replaced by 0x0350 gives 0x1150. Without an old record the whole new
  // checksum is added.
  header_.table_checksum = std::uint16_t(header_.table_checksum + after - before);
}

void StoredTable::store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t, bool) {
  if (!io_.write(record_position(n), buffer, record_length_)) fail(kErrRecordWrite);
}

int StoredTable::write(std::uint32_t n, std::uint8_t* buffer, std::uint8_t* previous, std::uint32_t length) {
  if (n == 0 || n > count()) fail(kErrRecordWrite);
  length = stored_length(length);
  std::vector<std::uint8_t> old(record_length_);
  read_at(n, old.data(), nullptr);
  // On a network the caller's earlier copy must still match the file. If not, nothing is written
  // and the copy is refreshed, so the caller can compare and try again.
  if (network_ && previous && std::memcmp(old.data(), previous, record_length_) != 0) {
    std::memcpy(previous, old.data(), record_length_);
    return kRecordChangedElsewhere;
  }
  // Journalled before anything is stamped or stored, so a journal error leaves the record as it
  // was.
  if (structure_.flags() & sf::kSystemFieldsPlus) journal_before_rewrite(old.data(), buffer);
  const std::uint16_t checksum_before = header_.table_checksum;
  // An old record with a failing checksum is passed as null, so its unreliable word is not
  // subtracted from the table checksum.
  prepare_write(buffer, false, checksum_fails(old.data()) ? nullptr : old.data());
  const auto change = std::uint16_t(header_.table_checksum - checksum_before);
  if (observer_) observer_->before_change(*this, n, old.data(), buffer);
  try {
    store_record(n, buffer, length, false);
  } catch (const RunError&) {
    if (observer_) observer_->change_failed(*this);
    throw;
  }
  if (observer_) observer_->after_change(*this, n, old.data(), buffer);
  // Runs after the store succeeded, and before current_ is set, because its reads of the
  // neighbours move current_.
  keep_prefix_after_rewrite(*this, n, old.data(), buffer);
  current_ = n;
  if (change) after_rewrite(change);
  return 0;
}

void StoredTable::set_deleted(std::uint32_t n, bool deleted) {
  std::vector<std::uint8_t> record(record_length_);
  std::uint32_t length = 0;
  if (read(n, record.data(), &length) == kRecordMissing) fail(kErrRecordRead);
  if (structure_.flags() & sf::kMemoryImage) {
    const std::uint16_t w = get16(record.data() + 6);
    // Both status bits are cleared before 1 is set: 0x0013 becomes 0x0011 when deleted and 0x0010
    // when recalled.
    put16(record.data() + 6, deleted ? (w & ~3u) | 1 : w & ~3u);
  } else {
    const std::uint16_t w = get16(record.data());
    put16(record.data(), deleted ? w | 0x8000 : w & 0x7FFF);
  }
  // Going through write() keeps journal, checksums and observer in step. The null copy skips the
  // check for changes by others.
  write(n, record.data(), nullptr, length);
}

void StoredTable::journal_before_rewrite(const std::uint8_t* old, const std::uint8_t* fresh) {
  const bool deleting_live = !is_deleted(old) && is_deleted(fresh);
  try {
    append_to_journal(path_, structure_, old, record_length_);
  } catch (const RunError&) {
    // Only when a live record is being deleted does a failed append get a second try, with the new
    // bytes; for other rewrites the error stops the write.
    if (!deleting_live) throw;
    append_to_journal(path_, structure_, fresh, record_length_);
  }
}

}  // namespace telun::data
