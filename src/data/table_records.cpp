// table_records.cpp — reading, rewriting, appending and deleting records, with checksums,
// system fields, the journal and variable-length records.
#include "data/table_file.h"

#include <algorithm>
#include <cstring>

#include "data/journal.h"
#include "data/record_checksum.h"
#include "data/record_stamps.h"
#include "data/table_settings.h"
#include "shell/run_error.h"

namespace telun::data {

// Moves single records between caller buffers and the table file. Record numbers start at 1; a
// place comes from arithmetic for fixed-length records and from directory_ for variable-length
// ones. Rewrites and stamped appends pass prepare_write() before store_record(), because the
// record checksum has to cover the stamped system fields. header_ carries the shared state, above
// all record_count and the running table_checksum, and is read again under the header lock before
// it is changed in the file, except during a buffered fill. Deleting is a read and a rewrite with
// the mark changed.
std::int64_t TableFile::record_position(std::uint32_t n) const {
  return std::int64_t(header_.data_start) + std::int64_t(n - 1) * record_length_;
}

// The mark sits in the low two bits of the word at byte 6 for a memory image, else in the top bit
// of the first word. A record too short to hold that word counts as live.
bool TableFile::is_deleted(const std::uint8_t* record) const {
  if (structure_.flags() & sf::kMemoryImage) return record_length_ >= 8 && (get16(record + 6) & 3) != 0;
  return record_length_ >= 2 && (get16(record) & 0x8000);
}

int TableFile::record_status(const std::uint8_t* record) const {
  return is_deleted(record) ? kRecordDeleted : kRecordLive;
}

bool TableFile::checksum_fails(const std::uint8_t* record) const {
  return checksums_ && !checksum_holds(record, checksum_word_);
}

// Always fills the whole buffer: what the stored record does not cover is zeroed. The result says
// nothing about the deleted mark, which callers test themselves.
int TableFile::read_at(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length) {
  std::uint32_t len = record_length_;
  std::int64_t pos;
  if (variable_length()) {
    std::uint64_t offset = 0, stored = 0;
    if (!directory_.locate(n - 1, offset, stored)) fail(58);
    // The cap keeps a longer stored record from overrunning the buffer and the subtraction in the
    // memset below from wrapping.
    len = std::uint32_t(std::min<std::uint64_t>(stored, record_length_));
    pos = std::int64_t(offset);
  } else {
    pos = record_position(n);
  }
  if (io_.read(pos, buffer, len) != long(len)) fail(58);
  std::memset(buffer + len, 0, record_length_ - len);
  if (length) *length = len;
  return kRecordLive;
}

// Number 0 and numbers past the end give kRecordMissing and a zeroed buffer instead of an error,
// so callers can loop until the end. A failed file read does raise error 58.
int TableFile::read(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length) {
  if (length) *length = 0;
  if (is_null() || n == 0) {
    std::memset(buffer, 0, record_length_);
    return kRecordMissing;
  }
  if (n > header_.record_count) {
    // Another station may have appended since the header was read.
    if (headerless_) count(); else read_header();
    if (n > header_.record_count) {
      std::memset(buffer, 0, record_length_);
      return kRecordMissing;
    }
  }
  read_at(n, buffer, length);
  if (headerless_ && get16(buffer) == 0xFFFF) {  // the end mark
    std::memset(buffer, 0, record_length_);
    return kRecordMissing;
  }
  if (settings().check_records && checksum_fails(buffer)) {
    if (!settings().quiet_check) raise_error(339, path_ + " " + std::to_string(n));
    // Without the drop the second read could return the same cached bytes. A record that fails
    // twice is zeroed, and since zeros carry no deleted mark it is returned as live.
    io_.drop_cache();
    read_at(n, buffer, length);
    if (checksum_fails(buffer)) std::memset(buffer, 0, record_length_);
  }
  current_ = n;
  return record_status(buffer);
}

// Changes the caller's buffer. A null `old` means there is no earlier checksum to take out of the
// table sum.
void TableFile::prepare_write(std::uint8_t* buffer, bool is_new, const std::uint8_t* old) {
  if (structure_.has_system_fields()) {
    if (is_new) ++header_.last_identifier;
    stamp_system_fields(structure_, buffer, record_length_, is_new, header_.last_identifier);
  }
  if (!checksums_) return;
  // checksum_word_ counts 16-bit words, so word 3 lies at byte 6. The table checksum is a sum
  // modulo 65536: with 1000 in the header, 300 before and 450 after, it becomes 1150.
  const std::uint16_t before = old ? get16(old + 2 * checksum_word_) : 0;
  const std::uint16_t after = stamp_checksum(buffer, checksum_word_);
  header_.table_checksum = std::uint16_t(header_.table_checksum + after - before);
}

// Writes the record's bytes at its place; variable-length records move to the end when they grow.
void TableFile::store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new) {
  if (!variable_length()) {
    const bool ok = is_new && buffered_fill_ ? io_.write_behind(record_position(n), buffer, record_length_)
                                             : io_.write(record_position(n), buffer, record_length_);
    if (!ok) fail(47);
    return;
  }
  std::uint64_t offset = 0, stored = 0;
  const bool exists = !is_new && directory_.locate(n - 1, offset, stored);
  // A record that still fits keeps its offset, but its entry takes the new length. Stored with 40
  // bytes and rewritten with 30, it moves to the end when it later needs 35.
  if (exists && length <= stored) {
    if (!io_.write(std::int64_t(offset), buffer, length)) fail(47);
    if (length != stored) {
      std::int64_t end = io_.end();
      if (!directory_.assign(n - 1, offset, length, end)) fail(47);
    }
  } else {
    // An append already holds the header lock here, so it is released only if this call took it.
    // It is held from finding the end until the directory entry is set, or two stations could pick
    // the same place.
    const bool had_lock = header_locked_;
    lock_header();
    std::int64_t end = io_.end();
    if (end < 0) fail(47);
    const std::int64_t at = end;
    // The end is advanced by an even amount: a record of 31 bytes takes 32, while the directory
    // keeps 31.
    end += length + (length & 1);
    if (!io_.write(at, buffer, length) || !directory_.assign(n - 1, std::uint64_t(at), length, end)) {
      if (!had_lock) unlock_header();
      fail(47);
    }
    if (!had_lock) unlock_header();
  }
  if (length > header_.greatest_length) header_.greatest_length = length;
}

// Returns 0 when written and kRecordChangedElsewhere when `previous` no longer matches the file in
// network use. In that case nothing is written and `previous` receives the present contents.
// Length 0 stands for the full record.
int TableFile::write(std::uint32_t n, std::uint8_t* buffer, std::uint8_t* previous, std::uint32_t length) {
  if (is_null()) return 0;
  if (n == 0 || n > count()) fail(47);
  if (!length || length > record_length_) length = record_length_;
  if (variable_length() && length < structure_.fixed_bytes()) length = std::min(structure_.fixed_bytes(), record_length_);
  std::vector<std::uint8_t> old(record_length_);
  read_at(n, old.data(), nullptr);
  if (network_ && previous && std::memcmp(old.data(), previous, record_length_) != 0) {
    std::memcpy(previous, old.data(), record_length_);
    return kRecordChangedElsewhere;
  }
  // Must come before store_record(), while a journal failure can still stop the rewrite.
  if (structure_.flags() & sf::kSystemFieldsPlus) journal_before_rewrite(old.data(), buffer);
  const std::uint16_t checksum_before = header_.table_checksum;
  prepare_write(buffer, false, checksum_fails(old.data()) ? nullptr : old.data());
  // Only the difference is kept, because read_header() below replaces header_. If this rewrite
  // adds 150 and the file's header meanwhile says 1400, 1550 is written.
  const auto change = std::uint16_t(header_.table_checksum - checksum_before);
  store_record(n, buffer, length, false);
  current_ = n;
  if (write_header_ && !header_locked_ && change) {
    // The table checksum changed: applied to the header as it is now, which other tables
    // on this file may have appended to since it was read.
    lock_header();
    try {
      read_header();
      header_.table_checksum = std::uint16_t(header_.table_checksum + change);
      write_header();
    } catch (const RunError&) {
      unlock_header();
      throw;
    }
    unlock_header();
  }
  return 0;
}

std::uint32_t TableFile::append(std::uint8_t* buffer, std::uint32_t length) {
  return append_record(buffer, length, true);
}

std::uint32_t TableFile::append_as_is(std::uint8_t* buffer, std::uint32_t length) {
  return append_record(buffer, length, false);
}

// Returns the new record's number, or 0 for a null table. Headerless tables take the first branch
// and find their count without a header; the others number the record from the header.
std::uint32_t TableFile::append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp) {
  if (is_null()) return 0;
  if (!length || length > record_length_) length = record_length_;
  if (variable_length() && length < structure_.fixed_bytes()) length = std::min(structure_.fixed_bytes(), record_length_);
  if (headerless_) {
    const std::uint32_t n = count() + 1;
    const std::int64_t pos = record_position(n);
    if (checksums_) header_.table_checksum = std::uint16_t(header_.table_checksum + stamp_checksum(buffer, checksum_word_));
    std::vector<std::uint8_t> out(buffer, buffer + record_length_);
    // The record overwrites the old end mark and a new one follows it. With 20-byte records,
    // record 5 starts 80 bytes after data_start and the mark at 100, exactly where record 6 will
    // go.
    std::uint8_t mark[6];
    put16(mark, 0xFFFF);
    put16(mark + 2, header_.table_checksum);
    put16(mark + 4, 0xFFFF);
    out.insert(out.end(), mark, mark + 6);
    const std::size_t plain_from = out.size();
    if (scramble_trailer_mode_ >= 0) {  // the trailer stays last until close rewrites it
      out.push_back(std::uint8_t(salt_ >> 8));
      out.push_back(std::uint8_t(scramble_trailer_mode_));
      out.push_back(std::uint8_t(salt_));
    }
    os::File* f = io_.file();
    if (!f->lock(io_.base() + pos, record_length_)) fail(28);
    const bool ok = io_.write(pos, out.data(), plain_from) &&
                    io_.write_plain(pos + std::int64_t(plain_from), out.data() + plain_from, out.size() - plain_from);
    f->unlock(io_.base() + pos, record_length_);
    if (!ok) fail(47);
    header_.record_count = n;
    current_ = n;
    return n;
  }
  const bool buffered = buffered_fill_ && !variable_length();
  // A buffered fill locks and reads the header only when it is not locked yet, and leaves it
  // locked and unwritten after each record.
  if (!buffered || !header_locked_) {
    lock_header();
    try {
      read_header();
    } catch (const RunError&) {
      unlock_header();
      throw;
    }
  }
  try {
    const std::uint32_t n = header_.record_count + 1;
    if (variable_length() && n > directory_.capacity()) fail(47);
    if (!buffered || n == 1) refresh_container_limit();
    if (stamp) prepare_write(buffer, true, nullptr);
    else if (checksums_) header_.table_checksum = std::uint16_t(header_.table_checksum + stamp_checksum(buffer, checksum_word_));
    store_record(n, buffer, length, true);
    if (after_record_write()) after_record_write()();
    // Raised only after the record is stored, so a failed write is not counted as a record.
    header_.record_count = n;
    current_ = n;
    if (!buffered) {
      write_header();
      unlock_header();
    }
    return n;
  } catch (const RunError&) {
    if (!buffered) unlock_header();
    throw;
  }
}

void TableFile::set_deleted(std::uint32_t n, bool deleted) {
  if (is_null()) return;
  std::vector<std::uint8_t> record(record_length_);
  std::uint32_t length = 0;
  if (read(n, record.data(), &length) == kRecordMissing) fail(58);
  if (structure_.flags() & sf::kMemoryImage) {
    const std::uint16_t w = get16(record.data() + 6);
    // Deleting sets the low two bits to 01 and restoring clears them: 0x0012 becomes 0x0011, then
    // 0x0010.
    put16(record.data() + 6, deleted ? (w & ~3u) | 1 : w & ~3u);
  } else {
    const std::uint16_t w = get16(record.data());
    put16(record.data(), deleted ? w | 0x8000 : w & 0x7FFF);
  }
  // The length read is passed on, since 0 would mean the full length and could move a
  // variable-length record to the end.
  write(n, record.data(), nullptr, length);
}

// If the old contents cannot be journaled while a live record is being deleted, the deleted form
// is journaled instead. Any other failure goes up to write() before the table is touched.
void TableFile::journal_before_rewrite(const std::uint8_t* old, const std::uint8_t* fresh) {
  const bool deleting_live = !is_deleted(old) && is_deleted(fresh);
  try {
    append_to_journal(path_, structure_, old, record_length_);
  } catch (const RunError&) {
    if (!deleting_live) throw;
    append_to_journal(path_, structure_, fresh, record_length_);
  }
}

}  // namespace telun::data
