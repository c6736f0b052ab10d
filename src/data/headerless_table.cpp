// headerless_table.cpp — counting, appending and closing headerless files.
#include "data/lock_manager.h"
#include "data/headerless_table.h"

#include <algorithm>
#include <vector>

#include "data/open_files.h"
#include "data/record_checksum.h"
#include "data/table_settings.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Drives a file that has no header, so the record count and the table checksum are found by
// scanning for the end mark behind the last record. Opening first settles whether a trailer ends
// the file, since scrambling must be set before records or marks can be read. Appending then
// counts, locks, counts again and writes the record, the mark and any trailer together. Counting
// also refreshes the checksum in the shared header, on which the next append builds.
constexpr std::size_t kEndMarkBytes = 6;
constexpr std::size_t kTrailerBytes = 3;
constexpr std::size_t kScanBytes = 64 * 1024;

}  // namespace

HeaderlessTable::~HeaderlessTable() { close_quietly(); }

std::unique_ptr<TableFile> HeaderlessTable::create(const std::string& host_path, const Structure& structure,
                                                   const CreateOptions& options) {
  std::unique_ptr<HeaderlessTable> t(new HeaderlessTable());
  t->begin_create(host_path, structure, options);
  t->open_file(true);
  t->setup_cache();
  return t;
}

std::unique_ptr<TableFile> HeaderlessTable::open(const std::string& host_path, int file_number, std::int64_t base,
                                                 std::int64_t limit, const Structure& structure,
                                                 const OpenOptions& options) {
  std::unique_ptr<HeaderlessTable> t(new HeaderlessTable());
  t->path_ = host_path;
  t->structure_ = structure;
  t->network_ = options.network;
  t->write_header_ = options.write_header;
  // The file has to be attached first, because finding the trailer and counting both read through
  // it.
  t->attach(file_number, base, limit);
  try {
    t->open_records();
    t->setup_cache();
  } catch (const RunError&) {
    // The file is released before the error passes on to the caller.
    t->release();
    throw;
  }
  return t;
}

void HeaderlessTable::open_records() {
  header_ = TableHeader{};
  header_.marker = 0;
  record_length_ = structure_.record_bytes();
  // The length is a divisor in the trailer test and the scan, so zero must stop here.
  if (record_length_ == 0) fail(kErrRecordLength);
  // Index of the last whole 16-bit word: 31 for 64-byte records. One-byte records give -1, which
  // turns checksums off.
  checksum_word_ = int(record_length_ / 2) - 1;
  checksums_ = structure_.has_record_checksum() && checksum_word_ >= 0;
  const std::int64_t length = io_.end();
  if (length < 0) fail(kErrFileLength);
  if (find_trailer(length)) {
    // The salt is split around the mode byte, high byte first.
    const std::uint16_t salt = std::uint16_t(trailer_[0] << 8 | trailer_[2]);
    apply_scrambling((trailer_[1] & 3) == 1 ? ScrambleMode::builtin_key : ScrambleMode::configured_key, salt);
  }
  header_.record_count = count_records();
}

// The trailer ends a scrambled file: right after whole records, or after the end mark that
// follows them, which then reads as the mark with the trailer's key.
bool HeaderlessTable::find_trailer(std::int64_t length) {
  if (length < std::int64_t(kTrailerBytes)) return false;
  if (io_.read_plain(length - 3, trailer_.data(), kTrailerBytes) != long(kTrailerBytes)) fail(kErrFileLength);
  const std::int64_t L = record_length_;
  // Whole records followed directly by the trailer leave a remainder of 3, which is possible just
  // for records longer than 3 bytes.
  has_trailer_ = length % L == 3;
  const std::int64_t mark = length - std::int64_t(kTrailerBytes + kEndMarkBytes);
  // The length alone proves nothing here: with 10-byte records, a file of 29 bytes has a candidate
  // mark at 20. The word there must also unscramble to 0xFFFF.
  if (!has_trailer_ && mark >= 0 && mark % L == 0) {
    const auto& s = settings();
    const bool builtin = (trailer_[1] & 3) == 1;
    // Without a configured key the candidate mark cannot be tested, and the file counts as having
    // no trailer.
    if (builtin || s.table_key_set) {
      const Scrambler candidate(builtin ? s.builtin_key : s.table_key, std::uint16_t(trailer_[0] << 8 | trailer_[2]));
      std::uint8_t word[2];
      if (io_.read_plain(mark, word, 2) != 2) fail(kErrFileLength);
      candidate.unscramble(word, 2, mark);
      has_trailer_ = get16(word) == 0xFFFF;
    }
  }
  return has_trailer_;
}

std::int64_t HeaderlessTable::find_end_mark(std::int64_t from, std::int64_t usable) {
  const std::int64_t L = record_length_;
  // At least one record is read at a time, even when it is longer than the scan size.
  const std::int64_t per_chunk = std::max<std::int64_t>(1, std::int64_t(kScanBytes) / L);
  std::vector<std::uint8_t> chunk;
  for (std::int64_t slot = from; slot * L + 2 <= usable; slot += per_chunk) {
    const std::int64_t at = slot * L;
    // One byte more, for the second byte of the last slot's word when records are 1 byte long.
    const std::int64_t want = std::min(per_chunk * L + 1, usable - at);
    chunk.resize(std::size_t(want));
    const long got = io_.read(at, chunk.data(), chunk.size());
    if (got < 0) fail(kErrFileLength);
    // A short read limits the slots examined, so just words fully read are compared. A record
    // starting with 0xFFFF would be taken for the end.
    for (std::int64_t j = 0; j < per_chunk && j * L + 2 <= got; ++j)
      if (get16(chunk.data() + j * L) == 0xFFFF) return slot + j;
  }
  return -1;
}

std::uint32_t HeaderlessTable::count_records() {
  const std::int64_t L = record_length_;
  for (int attempt = 0;; ++attempt) {
    const std::int64_t length = io_.end();
    if (length < 0) fail(kErrFileLength);
    const std::int64_t usable = length - (has_trailer_ ? std::int64_t(kTrailerBytes) : 0);
    // Slots below the count known already hold records: the search goes on from there.
    const std::int64_t n = find_end_mark(std::min<std::int64_t>(header_.record_count, usable / L), usable);
    if (n >= 0) {
      std::uint8_t mark[kEndMarkBytes];
      // The word after the mark's first word carries the table checksum.
      if (io_.read(n * L, mark, 4) == 4) header_.table_checksum = get16(mark + 2);
      return std::uint32_t(n);
    }
    // No end mark is needed when the file holds exactly whole records.
    if (usable % L == 0) return std::uint32_t(usable / L);
    // Another station's append may have moved the end mark past what was searched.
    if (io_.end() == length && attempt >= 3) fail(kErrScrambledLength);
  }
}

std::uint32_t HeaderlessTable::count() {
  header_.record_count = count_records();
  return header_.record_count;
}

std::uint32_t HeaderlessTable::append_record(std::uint8_t* buffer, std::uint32_t, bool) {
  os::File* f = io_.file();
  // The lock covers everything the append writes, not just the record.
  const std::size_t span = record_length_ + kEndMarkBytes + (has_trailer_ ? kTrailerBytes : 0);
  std::uint32_t n = 0;
  std::int64_t pos = 0;
  // The slot after the last record, locked; another station may take it between the count and the lock.
  for (;;) {
    n = count() + 1;
    pos = record_position(n);
    lock_waiting(io_.base() + pos, std::int64_t(span));
    // Recounting under the lock proves the slot is still free and loads the checksum left by the
    // latest append.
    if (count() + 1 == n) break;
    unlock_region(f, io_.base() + pos, std::int64_t(span));
  }
  const std::uint16_t checksum_before = header_.table_checksum;
  // Must follow the locked count, which may replace the checksum, and precede the copy below, so
  // that the written record has the stamped buffer. The sum wraps at 16 bits.
  if (checksums_) header_.table_checksum = std::uint16_t(header_.table_checksum + stamp_checksum(buffer, checksum_word_));
  std::vector<std::uint8_t> out(buffer, buffer + record_length_);
  std::uint8_t mark[kEndMarkBytes];
  put16(mark, 0xFFFF);
  put16(mark + 2, header_.table_checksum);
  put16(mark + 4, 0xFFFF);
  out.insert(out.end(), mark, mark + kEndMarkBytes);
  const std::size_t plain_from = out.size();
  if (has_trailer_) out.insert(out.end(), trailer_.begin(), trailer_.end());  // the trailer stays last
  // The new record overwrites the old end mark. With 100-byte records, record 4 takes 300 to 399,
  // the mark 400 to 405 and a trailer 406 to 408. The trailer is written plain because opening
  // reads it before the key is known.
  const bool ok = io_.write(pos, out.data(), plain_from) &&
                  io_.write_plain(pos + std::int64_t(plain_from), out.data() + plain_from, out.size() - plain_from);
  // Unlocked before the result is examined, so a failed write also gives up the region.
  unlock_region(f, io_.base() + pos, std::int64_t(span));
  if (!ok) {
    // Takes back the sum of a record that was not fully written.
    header_.table_checksum = checksum_before;
    fail(kErrRecordWrite);
  }
  header_.record_count = n;
  current_ = n;
  return n;
}

void HeaderlessTable::close() {
  // A negative file number means nothing is open, so a further call does nothing.
  if (file_number_ < 0) return;
  release();
}

}  // namespace telun::data
