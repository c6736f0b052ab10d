// rda_table.cpp — creating, opening and closing ".rda" tables, their header and its lock,
// appends, and the records of variable-length tables.
#include "data/lock_manager.h"
#include "data/rda_table.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <random>

#include "data/open_files.h"
#include "data/record_checksum.h"
#include "data/stored_structure.h"
#include "data/structure_code_page.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Creates, opens and extends tables whose header, at offset 0, holds the record count and the
// places of the other parts. An append locks the header, reads it afresh, stores the record and
// then writes the header with the new count, so that the count does not run ahead of the data.
// With a write buffer the lock and the new count are instead held from one append to the next
// until flush or close. header_ is a copy of the stored header, and other tables may change the
// original whenever this one does not hold the lock.
std::uint16_t random16() {
  static std::mt19937 rng{std::random_device{}()};
  return std::uint16_t(rng());
}

std::uint32_t now_seconds() { return std::uint32_t(os::wall_clock_ms() / 1000); }

// An ordinary table has 40 bytes; an extension table has 4 and then 42 for each whole part given.
// 88 bytes hold 2 parts and stay 88, 50 bytes hold one and give 46, and fewer than 4 give 4.
std::size_t trailer_size(const Structure& s, const std::vector<std::uint8_t>& given) {
  if (!(s.flags() & sf::kExtensionTable)) return 40;
  const std::size_t n = given.size() >= 4 ? (given.size() - 4) / 42 : 0;
  return 4 + 42 * n;
}

// Which table object of this process holds a header lock: objects on one file share the
// OS lock, so the lock itself cannot keep them apart.
struct HeaderOwners {
  std::mutex mutex;
  std::map<std::pair<os::File*, std::int64_t>, TableFile*> owners;
};

HeaderOwners& header_owners() {
  static HeaderOwners h;
  return h;
}

TableFile* header_owner(os::File* f, std::int64_t base) {
  HeaderOwners& h = header_owners();
  std::lock_guard lock(h.mutex);
  const auto it = h.owners.find({f, base});
  return it == h.owners.end() ? nullptr : it->second;
}

// A null owner removes the entry, so the map keeps no pointer to a table that has let go of its
// lock.
void set_header_owner(os::File* f, std::int64_t base, TableFile* owner) {
  HeaderOwners& h = header_owners();
  std::lock_guard lock(h.mutex);
  if (owner) h.owners[{f, base}] = owner;
  else h.owners.erase({f, base});
}

}  // namespace

RdaTable::~RdaTable() { close_quietly(); }

// The order is fixed: write_new_table fills header_ and writes the empty file, and finish_create
// sets up the directory and the cache from that header.
std::unique_ptr<TableFile> RdaTable::create(const std::string& host_path, const Structure& structure,
                                            const CreateOptions& options) {
  std::unique_ptr<RdaTable> t(new RdaTable());
  t->begin_create(host_path, structure, options);
  t->open_file(true);
  t->write_new_table(options, 0);
  t->finish_create(options);
  return t;
}

// Lays out the file front to back: header, structure, trailer, then the record directory and the
// change map if there are any, then the records. The offsets are worked out first, because the
// header that goes at the front has to hold them.
void RdaTable::write_new_table(const CreateOptions& options, std::uint16_t flags) {
  const Structure& structure = structure_;
  const std::vector<std::uint8_t> stored = to_stored(structure, true);
  TableHeader& h = header_;
  h.record_length = std::uint16_t(record_length_);
  h.structure_size = std::uint32_t(stored.size());
  h.structure_end = std::uint32_t(kHeaderBytes + stored.size());
  const std::size_t tsize = trailer_size(structure, options.trailer);
  if (structure.flags() & sf::kExtensionTable) h.key_parts = std::uint16_t((tsize - 4) / 42);
  // A code page in the options goes before the structure's; four bits of it are kept. The
  // scrambling mode is stored here because open needs it to read the rest.
  h.flags = std::uint16_t(((structure.flags() & sf::kExtensionTable) ? tf::kExtension : 0) |
                          (int(options.scramble) << tf::kScrambleShift) |
                          (((options.code_page ? options.code_page : structure.code_page()) & 0xF)
                           << tf::kCodePageShift) |
                          flags);
  const int levels = structure.directory_levels();
  const int shift = structure.directory_shift();
  h.directory_levels = std::uint16_t(levels);
  h.entry_shift = std::uint8_t(levels ? shift : 0);
  h.fixed_last_word = std::uint16_t(structure.checksum_word());
  h.created = h.written = now_seconds();
  h.creation_tick = std::uint32_t(os::monotonic_ms());
  h.salt = random16();
  h.past_trailer = std::uint32_t(h.structure_end + tsize);
  std::int64_t end = h.past_trailer;
  if (levels) end += RecordDirectory::reserved_bytes(levels, shift);
  if (options.network && options.change_map) {
    // Rounded up to a multiple of 4096: 5000 becomes 8192, and 8192 stays.
    h.change_map_offset = std::uint32_t((end + 4095) / 4096 * 4096);
    h.change_map_granularity = 32;
    h.change_map_counters = kChangeMapCounters;
    h.flags |= tf::kChangeMap;
    end = h.change_map_offset + std::int64_t(kChangeMapBytes);
  }
  h.data_start = std::uint32_t(end);

  // Must precede the writes below. The header goes out plain because open takes the mode and the
  // salt from it before it can unscramble the structure.
  apply_scrambling(options.scramble, h.salt);
  const auto head = encode_header(h);
  // Missing trailer bytes are zero, and bytes past tsize are dropped.
  std::vector<std::uint8_t> trailer(tsize, 0);
  std::copy_n(options.trailer.begin(), std::min(options.trailer.size(), tsize), trailer.begin());
  bool ok = io_.write_plain(0, head.data(), head.size()) && io_.write(kHeaderBytes, stored.data(), stored.size()) &&
            io_.write(h.structure_end, trailer.data(), trailer.size());
  if (ok && levels) {
    const auto area = RecordDirectory::initial_area(h.past_trailer, levels, shift);
    ok = io_.write(h.past_trailer, area.data(), area.size());
  }
  if (ok && h.has_change_map()) {
    const std::vector<std::uint8_t> map(kChangeMapBytes, 0x01);
    ok = io_.write_plain(h.change_map_offset, map.data(), map.size());
  }
  if (!ok) fail(kErrWriteLocked);
}

void RdaTable::finish_create(const CreateOptions& options) {
  const TableHeader& h = header_;
  directory_.attach(&io_, h.past_trailer, h.directory_levels, h.entry_shift);
  checksums_ = structure_.has_record_checksum();
  checksum_word_ = h.fixed_last_word;
  setup_cache();
  if (options.buffer_size) {
    // The buffer holds at least one whole record. buffered_fill_ makes fixed-length appends keep
    // the header lock until flush or close.
    io_.enable_write_buffer(std::max<std::size_t>(options.buffer_size, record_length_));
    buffered_fill_ = true;
  }
}

std::unique_ptr<TableFile> RdaTable::open(const std::string& host_path, int file_number, const TableHeader& raw,
                                          const Structure* structure, const OpenOptions& options) {
  std::unique_ptr<RdaTable> t(new RdaTable());
  t->path_ = host_path;
  t->network_ = options.network;
  t->write_header_ = options.write_header;
  t->attach(file_number, 0);
  t->open_with_header(raw, structure, options);
  return t;
}

void RdaTable::open_with_header(const TableHeader& raw, const Structure* given, const OpenOptions& options) {
  try {
    header_ = raw;
    TableHeader& h = header_;
    // With a short header these fields are not taken from the file: the table starts with a count
    // of 0 and without a directory.
    if (h.short_header()) {
      h.record_count = h.current_record = 0;
      h.directory_levels = 0;
      h.entry_shift = 0;
      h.created = h.written = h.creation_tick = 0;
    }
    // Has to come before the structure is read, since io_.read goes through the scrambling.
    apply_scrambling(h.scramble_mode(), h.salt);
    if (given) {
      structure_ = *given;
    } else {
      // A short header needs a structure from the caller. The limit of 16 MiB keeps a damaged size
      // from causing a huge allocation.
      if (h.short_header() || h.structure_size < kStoredHeaderBytes || h.structure_size > (1u << 24)) fail(kErrStructureMismatch);
      std::vector<std::uint8_t> block(h.structure_size);
      if (io_.read(h.structure_offset, block.data(), block.size()) != long(block.size())) fail(kErrRecordRead);
      auto s = from_stored(block.data(), block.size());
      if (!s) fail(kErrStructureMismatch);
      adapt_to_run_code_page(*s, path_);
      structure_ = std::move(*s);
    }
    const bool memory_image = structure_.flags() & sf::kMemoryImage;
    const std::uint32_t wanted = options.record_length ? options.record_length : structure_.record_bytes();
    // The stored length must equal the one the caller or the structure gives; a memory image may
    // differ, but a length of 0 is refused for it too.
    if (h.record_length == 0 || (wanted != h.record_length && !memory_image)) fail(kErrRecordLength);
    record_length_ = h.record_length;
    if (!h.short_header() && h.data_start < kHeaderBytes) fail(kErrRecordRead);
    if (h.directory_levels) {
      const int shift = h.entry_shift == 3 ? 3 : 2;
      directory_.attach(&io_, h.past_trailer, h.directory_levels, shift);
      if (!directory_.can_hold(h.record_count, io_.end())) fail(kErrRecordRead);  // a damaged count
    } else {
      const std::int64_t end = io_.end();
      // Counted in 64 bits, as the product can pass 32. With data_start 1024, 10 records of 100
      // bytes need 2024 bytes; a longer file is accepted.
      const std::int64_t needed = std::int64_t(h.data_start) + std::int64_t(h.record_count) * record_length_;
      if (end < 0 || end < needed) fail(kErrRecordRead);  // records the header counts are missing
    }
    if (h.code_page()) set_text_code_page(structure_, h.code_page());
    checksums_ = structure_.has_record_checksum() && !(h.flags & tf::kExtension) && !h.short_header();
    checksum_word_ = h.fixed_last_word;
    // Word w covers bytes 2w and 2w + 1, so word 4 needs a record of at least 10 bytes. A word
    // outside the record turns checksums off instead of failing the open.
    if (checksum_word_ < 0 || std::uint32_t(checksum_word_) * 2 + 2 > record_length_) checksums_ = false;
    current_ = h.current_record;
    setup_cache();
  } catch (const RunError&) {
    // Gives the file back without the header writes that close can make.
    release();
    throw;
  }
}

void RdaTable::setup_cache() {
  StoredTable::setup_cache();
  // The map's place is passed as an offset in the whole file, so the base of this table is added.
  if (header_.has_change_map())
    io_.set_change_map(io_.base() + header_.change_map_offset, header_.change_map_granularity);
}

std::optional<ExtensionTable> RdaTable::extension_table() {
  if (!(header_.flags & tf::kExtension)) return std::nullopt;
  std::vector<std::uint8_t> bytes(extension_table_bytes(header_.key_parts));
  if (io_.read(header_.structure_end, bytes.data(), bytes.size()) != long(bytes.size())) fail(kErrRecordRead);
  return decode_extension_table(bytes.data(), bytes.size());
}

// A structure_end of 0 means there is no trailer, and the result is false.
bool RdaTable::read_trailer(std::uint8_t* out, std::size_t n) {
  return header_.structure_end && io_.read(header_.structure_end, out, n) == long(n);
}

bool RdaTable::write_trailer(const std::uint8_t* data, std::size_t n) {
  return header_.structure_end && io_.write(header_.structure_end, data, n);
}

// Replaces header_ as a whole, so changes not yet written are lost; make them after this call. To
// write the header back afterwards, hold the header lock across both. A different record length
// means the file is no longer the table that was opened.
void RdaTable::read_header() {
  std::uint8_t raw[kHeaderBytes] = {};
  if (io_.read_plain(0, raw, kHeaderReadBytes) != long(kHeaderReadBytes)) fail(kErrRecordRead);
  const TableHeader fresh = decode_header(raw);
  if (!is_table_header(fresh) || fresh.record_length != header_.record_length) fail(kErrRecordRead);
  adopt_header(fresh);
  // Follows adopt_header, so that the check works with the new granularity.
  io_.check_changes(true);
}

void RdaTable::adopt_header(const TableHeader& fresh) {
  // Compared before header_ is overwritten, while the old value is still there.
  const bool granularity_changed = fresh.change_map_granularity != header_.change_map_granularity;
  header_ = fresh;
  if (granularity_changed && header_.has_change_map())
    io_.set_change_map(io_.base() + header_.change_map_offset, header_.change_map_granularity);
}

// Writes the whole header, so the caller must hold the lock and have a header_ read under it, or
// it would undo appends of others.
void RdaTable::write_header() {
  header_.current_record = current_;
  header_.written = now_seconds();
  const auto raw = encode_header(header_);
  if (!io_.write_plain(0, raw.data(), raw.size())) fail(kErrWriteLocked);
}

void RdaTable::lock_header() {
  // Calls are not counted: a second one does nothing, and a single unlock_header releases the
  // lock. A method that may be called with the lock held has to remember that, as store_variable
  // does.
  if (header_locked_) return;
  os::File* f = io_.file();
  // Another object on this file filling through its buffer hands its records and header over.
  if (TableFile* other = header_owner(f, io_.base()); other && other != this) other->flush();
  // Asked again because flush lets go only of a lock held for buffered appends. An owner in the
  // middle of another step still has it, and waiting for it in the same thread could not end.
  if (TableFile* other = header_owner(f, io_.base()); other && other != this) fail(kErrRecordLocked);
  lock_waiting(io_.base() + kHeaderLockByte, 1);
  header_locked_ = true;
  set_header_owner(f, io_.base(), this);
}

void RdaTable::unlock_header() {
  if (!header_locked_) return;
  // The owner goes while the OS lock is still held; in the other order, a new holder's entry could
  // be erased here.
  set_header_owner(io_.file(), io_.base(), nullptr);
  unlock_region(io_.file(), io_.base() + kHeaderLockByte, 1);
  header_locked_ = false;
}

// Records count from 1, directory entries from 0. The length is capped at record_length_, so a
// damaged entry cannot overrun a buffer of that size.
void RdaTable::locate_variable(std::uint32_t n, std::int64_t& position, std::uint32_t& length) {
  std::uint64_t offset = 0, stored = 0;
  if (!directory_.locate(n - 1, offset, stored)) fail(kErrRecordRead);
  length = std::uint32_t(std::min<std::uint64_t>(stored, record_length_));
  position = std::int64_t(offset);
}

void RdaTable::store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new) {
  if (variable_length()) {
    store_variable(n, buffer, length, is_new);
    return;
  }
  // A record another object appended may lie past the limit this one last saw: the member
  // after it may have moved away since.
  if (!is_new && io_.limit() && io_.base() + record_position(n) + std::int64_t(record_length_) > io_.limit())
    before_growth();
  // Only appended records may wait in the buffer; a rewrite goes through the ordinary write.
  const bool ok = is_new && buffered_fill_ ? io_.write_behind(record_position(n), buffer, record_length_)
                                           : io_.write(record_position(n), buffer, record_length_);
  if (!ok) fail(kErrRecordWrite);
}

// A variable-length record is rewritten in place, or moved to the end of the file when it grows.
void RdaTable::store_variable(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t length, bool is_new) {
  std::uint64_t offset = 0, stored = 0;
  const bool exists = !is_new && directory_.locate(n - 1, offset, stored);
  // The directory keeps the new length, not the room once available: a record of 100 bytes
  // rewritten with 60 stays in place, but a later 80 moves to the end of the file.
  if (exists && length <= stored) {
    if (!io_.write(std::int64_t(offset), buffer, length)) fail(kErrRecordWrite);
    if (length != stored) {
      std::int64_t end = io_.end();
      if (!directory_.assign(n - 1, offset, length, end)) fail(kErrRecordWrite);
    }
  } else {
    // An append comes here with the lock already held and still needs it for its own header, so
    // only a lock taken here is released here.
    const bool had_lock = header_locked_;
    lock_header();
    std::int64_t end = io_.end();
    if (end < 0) fail(kErrRecordWrite);
    const std::int64_t at = end;
    // The end is kept even: 61 bytes move it by 62.
    end += length + (length & 1);
    // The bytes are written before the directory points to them, so a failed write leaves the old
    // record reachable.
    if (!io_.write(at, buffer, length) || !directory_.assign(n - 1, std::uint64_t(at), length, end)) {
      if (!had_lock) unlock_header();
      fail(kErrRecordWrite);
    }
    if (!had_lock) unlock_header();
  }
  if (length > header_.greatest_length) header_.greatest_length = length;
}

// The table checksum changed: applied to the header as it is now, which other tables on
// this file may have appended to since it was read.
void RdaTable::after_rewrite(std::uint16_t change) {
  if (!write_header_ || header_locked_) return;
  lock_header();
  try {
    read_header();
    // Adds a difference and not a finished sum, so that changes by others are kept. The sum wraps
    // at 65536, which lets a decrease be passed too: 500 plus 65533 gives 497.
    header_.table_checksum = std::uint16_t(header_.table_checksum + change);
    write_header();
  } catch (const RunError&) {
    unlock_header();
    throw;
  }
  unlock_header();
}

std::uint32_t RdaTable::append_record(std::uint8_t* buffer, std::uint32_t length, bool stamp) {
  if (!observer_) return append_unobserved(buffer, length, stamp);
  // The header lock first, as a record lock and the rewrite after it take them: the indexes'
  // locks always come second.
  lock_header();
  try {
    // The observer may refuse by throwing; nothing has been written then, and the lock is all
    // there is to undo.
    observer_->before_change(*this, 0, nullptr, buffer);
  } catch (const RunError&) {
    unlock_header();
    throw;
  }
  std::uint32_t n = 0;
  try {
    n = append_unobserved(buffer, length, stamp);
  } catch (const RunError&) {
    // Pairs with before_change: the observer learns that the record it prepared for did not
    // arrive.
    observer_->change_failed(*this);
    unlock_header();
    throw;
  }
  // Without buffering, append_unobserved has released the header lock by now, including the one
  // taken above.
  observer_->after_change(*this, n, nullptr, buffer);
  return n;
}

std::uint32_t RdaTable::append_unobserved(std::uint8_t* buffer, std::uint32_t length, bool stamp) {
  length = stored_length(length);
  const bool buffered = buffered_fill_ && !variable_length();
  // A buffered fill reads the header for its first record only; while the lock stays held, nobody
  // else can change the count, and header_ is ahead of the file.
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
    if (variable_length() && n > directory_.capacity()) fail(kErrRecordWrite);
    // Buffered records have not reached the file yet, so flush and close make this call for them.
    if (!buffered || n == 1) before_growth();
    if (stamp) prepare_write(buffer, true, nullptr);
    else if (checksums_) header_.table_checksum = std::uint16_t(header_.table_checksum + stamp_checksum(buffer, checksum_word_));
    store_record(n, buffer, length, true);
    if (after_record_write()) after_record_write()();
    // Raised after the record is stored: if storing fails, the next append takes the same number
    // again.
    header_.record_count = n;
    current_ = n;
    if (!buffered) {
      write_header();
      unlock_header();
    }
    return n;
  } catch (const RunError&) {
    // A buffered fill keeps its lock, because the records before this one still wait for flush to
    // write them and their count.
    if (!buffered) unlock_header();
    throw;
  }
}

void RdaTable::flush() {
  if (file_number_ < 0) return;
  if (io_.pending()) before_growth();
  // Records first, header second. If the records fail, the lock is given up and the header keeps
  // its old count.
  if (io_.pending() && !io_.flush()) {
    unlock_header();
    fail(kErrWriteUnfinished);
  }
  if (buffered_fill_ && header_locked_) {
    write_header();
    unlock_header();
  }
}

void RdaTable::close() {
  if (file_number_ < 0) return;
  // Runs on every way out from here, so the file is given back even when a write below fails.
  struct Release {
    RdaTable* t;
    ~Release() { t->release(); }
  } release{this};
  if (io_.pending()) before_growth();
  if (io_.pending() && !io_.flush()) fail(kErrWriteUnfinished);
  // With nothing to write back, the guard alone finishes the job.
  if (!shared_writable(file_number_) || !write_header_) return;
  if (buffered_fill_ && header_locked_) {
    write_header();
    unlock_header();
  }
  if (network_ && header_.has_change_map() && owns_change_map()) resize_change_map();
}

// The change map's blocks grow with the file: about twice for every 16 MiB.
void RdaTable::resize_change_map() {
  lock_header();
  read_header();
  const std::int64_t length = io_.end();
  // 16 MiB gives k = 1 and a granularity of 64; 100 MiB gives k = 6 and 2048. From k = 10, at
  // about 160 MiB, it stays at 32768.
  const int k = int((length / 1024 + 511) / 16384);
  const std::uint16_t granularity = std::uint16_t(std::min(32 << std::min(k, 10), 0x8000));
  if (granularity != header_.change_map_granularity) {
    header_.change_map_granularity = granularity;
    // write_header stores current_, so the value just read is taken over to leave the stored one
    // unchanged.
    current_ = header_.current_record;
    write_header();
  }
  unlock_header();
}

void RdaTable::release() {
  if (file_number_ < 0) return;
  // Comes before the base class lets go of the file, which the unlock still needs.
  unlock_header();
  StoredTable::release();
}

}  // namespace telun::data
