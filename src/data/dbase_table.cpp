// dbase_table.cpp — opening, creating, reading and appending ".dbf" tables and their memos.
#include "data/lock_manager.h"
#include "data/dbase_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "data/field_types.h"
#include "data/open_files.h"
#include "data/record_stamps.h"
#include "data/table_drivers.h"
#include "data/table_settings.h"
#include "screen/charset.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

// Drives a ".dbf" table and its memo file as one table. open and create decode or build a header,
// pass it to take_header, which derives the structure and counts, and set up the cache. Records
// are then read by number, and appended under the header lock, where the count is read afresh, the
// record written and the count stored last. text and set_text work on a caller's record buffer and
// go to the memo file for memo fields, so a buffer changed by set_text still has to be written as
// a record.
constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::size_t kMemoNumberBytes = 10;

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return name.substr(0, name.rfind('.'));
}

// Today as the header stores it: the year since 1900, FoxPro's memo kind 4 below 100.
void stamp_date(DbfHeader& h) {
  const DateTime now = local_now();
  h.year = now.year - 1900;
  if (dbf_memo_kind(h) == 4 && h.year > 99) h.year -= 100;
  h.month = now.month;
  h.day = now.day;
}

// The deletion byte as a record write leaves it: `*` when its bit 1 is set, else a blank.
void settle_deletion_byte(std::uint8_t* record) { record[0] = (record[0] & 2) ? '*' : ' '; }

}  // namespace

DbfTable::~DbfTable() { close_quietly(); }

bool DbfTable::claims(const std::string& host_path) { return lower(host_path).ends_with(".dbf"); }

// Derives the lengths, count and structure from one header, so that they agree; open cuts the
// count to the file's size before it calls this.
void DbfTable::take_header(const DbfHeader& h) {
  dbf_ = h;
  record_length_ = h.record_length;
  header_ = TableHeader{};
  header_.marker = 0;
  header_.data_start = h.header_length;
  header_.record_length = h.record_length;
  header_.record_count = h.record_count;
  structure_ = dbf_structure(h);
}

// False is not an error for open, which ignores the result: a table whose memo file is missing
// still opens, and its memo fields read as empty.
bool DbfTable::open_memo(bool writable) {
  const int kind = dbf_memo_kind(dbf_);
  if (!kind) return false;
  memo_path_ = DbfMemoFile::path_for(path_, kind);
  return memo_.open(memo_path_, kind, writable);
}

std::unique_ptr<TableFile> DbfTable::open(const std::string& host_path, const Structure*, const OpenOptions& options) {
  SharedHandle handle(host_path, false, 44);
  std::uint8_t prefix[kDbfPrefixBytes];
  if (handle.file().read_at(0, prefix, sizeof prefix) != long(sizeof prefix)) raise_error(kErrFileUnreadable, host_path);
  std::vector<std::uint8_t> head(std::max<std::size_t>(get16(prefix + 8), kDbfPrefixBytes));
  const long got = handle.file().read_at(0, head.data(), head.size());
  DbfHeader h;
  if (got < long(kDbfPrefixBytes) || !decode_dbf_header(head.data(), std::size_t(got), h)) raise_error(kErrFileUnreadable, host_path);
  // A count past the file is read up to what the file holds.
  const std::int64_t size = handle.file().size();
  // With a 97-byte header, records of 21 bytes and a file of 1148 bytes, (1148 - 97) / 21 gives
  // room for 50, so a stored count of 60 becomes 50; the odd byte is the end-of-file mark.
  const std::int64_t room = size > h.header_length ? (size - h.header_length) / h.record_length : 0;
  h.record_count = std::uint32_t(std::min<std::int64_t>(h.record_count, room));

  std::unique_ptr<DbfTable> t(new DbfTable());
  t->path_ = host_path;
  t->network_ = options.network;
  t->write_header_ = options.write_header;
  t->attach(handle.take(), 0);
  t->take_header(h);
  t->open_memo(shared_writable(t->file_number_));
  t->setup_cache();
  return t;
}

std::unique_ptr<TableFile> DbfTable::create(const std::string& host_path, const Structure& structure,
                                            const CreateOptions& options) {
  DbfHeader h;
  if (!dbf_header_for(structure, settings().numeric_as_text, h)) raise_error(kErrSourceNotFound, host_path);
  stamp_date(h);
  std::unique_ptr<DbfTable> t(new DbfTable());
  t->path_ = host_path;
  t->network_ = options.network;
  if (const int kind = dbf_memo_kind(h)) {  // first, so that a refused memo file leaves no table
    t->memo_path_ = DbfMemoFile::path_for(host_path, kind);
    if (!t->memo_.create(t->memo_path_, kind, base_name(host_path))) t->fail(kErrMemoWrite);
  }
  t->open_file(true);
  t->take_header(h);
  const std::vector<std::uint8_t> head = encode_dbf_header(h);
  const std::uint8_t end = kEndOfFile;
  if (!t->io_.write(0, head.data(), head.size()) || !t->io_.write(std::int64_t(head.size()), &end, 1)) t->fail(kErrWriteLocked);
  t->setup_cache();
  return t;
}

int DbfTable::read(std::uint32_t n, std::uint8_t* buffer, std::uint32_t* length) {
  if (length) *length = 0;
  if (n > header_.record_count) read_header();  // another station may have appended
  if (n == 0 || n > header_.record_count) {
    // A missing record leaves the buffer zeroed and the length 0, so no old contents pass for a
    // record.
    std::memset(buffer, 0, record_length_);
    return kRecordMissing;
  }
  const long got = io_.read(record_position(n), buffer, record_length_);
  if (got >= 1 && buffer[0] == kEndOfFile) {
    std::memset(buffer, ' ', record_length_);  // the end-of-file mark reads as a blank record
  } else if (got != long(record_length_)) {
    fail(kErrRecordRead);
  }
  if (length) *length = record_length_;
  current_ = n;
  // '*' is 0x2A with bit 1 set and a blank is 0x20 with it clear, which is what is_deleted tests.
  return is_deleted(buffer) ? kRecordDeleted : kRecordLive;
}

void DbfTable::set_deleted(std::uint32_t n, bool deleted) {
  std::vector<std::uint8_t> record(record_length_);
  if (read(n, record.data()) == kRecordMissing) fail(kErrRecordRead);
  record[0] = deleted ? '*' : ' ';
  write(n, record.data());
}

void DbfTable::store_record(std::uint32_t n, const std::uint8_t* buffer, std::uint32_t, bool) {
  // A copy, so settling the deletion byte leaves the caller's buffer as it was; the full record
  // length is read from it whatever length was passed.
  std::vector<std::uint8_t> record(buffer, buffer + record_length_);
  settle_deletion_byte(record.data());
  if (!io_.write(record_position(n), record.data(), record.size())) fail(kErrRecordWrite);
}

void DbfTable::lock_header() {
  // The lock is a flag, not a count: a second call does nothing, and one unlock_header ends it,
  // also when append_record makes that call for a lock taken earlier.
  if (header_locked_) return;
  lock_waiting(kHeaderLockByte, 1);
  header_locked_ = true;
}

void DbfTable::unlock_header() {
  if (!header_locked_) return;
  unlock_region(io_.file(), kHeaderLockByte, 1);
  header_locked_ = false;
}

void DbfTable::read_header() {
  std::uint8_t raw[8];
  if (io_.read(0, raw, sizeof raw) != long(sizeof raw)) fail(kErrRecordRead);
  const std::int64_t end = io_.end();
  const std::int64_t room = end > dbf_.header_length ? (end - dbf_.header_length) / record_length_ : 0;
  dbf_.record_count = std::uint32_t(std::min<std::int64_t>(get32(raw + 4), room));
  header_.record_count = dbf_.record_count;
}

void DbfTable::write_header() {
  dbf_.record_count = header_.record_count;
  stamp_date(dbf_);
  std::uint8_t raw[8];
  encode_dbf_count(dbf_, raw);
  if (!io_.write(0, raw, sizeof raw)) fail(kErrWriteLocked);
}

std::uint32_t DbfTable::append_record(std::uint8_t* buffer, std::uint32_t, bool) {
  lock_header();
  try {
    read_header();
    // The count was read under the lock, so two stations that both take it cannot pick the same
    // number: a count of 50 gives record 51.
    const std::uint32_t n = header_.record_count + 1;
    std::vector<std::uint8_t> out(buffer, buffer + record_length_);
    settle_deletion_byte(out.data());
    out.push_back(kEndOfFile);
    if (!io_.write(record_position(n), out.data(), out.size())) fail(kErrRecordWrite);
    if (after_record_write()) after_record_write()();
    header_.record_count = n;
    current_ = n;
    // The count comes after the record, so a failed record write leaves the stored count as it was
    // and the number is used again.
    write_header();
    unlock_header();
    return n;
  } catch (const RunError&) {
    // Without this a failed append would leave the header locked for other stations.
    unlock_header();
    throw;
  }
}

void DbfTable::close() {
  if (file_number_ < 0) return;
  release();
}

void DbfTable::release() {
  if (file_number_ < 0) return;
  // Unlocking needs the open file, so it comes before the base class releases its part.
  unlock_header();
  memo_.close();
  StoredTable::release();
}

std::string DbfTable::text(const std::uint8_t* record, int field) {
  const Field f = structure_.field(field);
  if (f.type == kUnsignedBits) return std::string(1, char(record[0]));
  const std::uint32_t at = dbf_field_offset(f);
  // Cut to what the record holds after the field's start, so the copy does not pass the record.
  const std::uint32_t size = std::min<std::uint32_t>(std::uint32_t(f.size), record_length_ - std::min(at, record_length_));
  std::string out(reinterpret_cast<const char*>(record) + at, size);
  if (f.type == kMemo) {
    std::uint32_t block = 0;
    if (size == 4) {
      block = get32(record + at);  // Visual FoxPro: binary
    } else {
      const std::string digits = out.substr(out.find_first_not_of(' ') == std::string::npos ? out.size() : out.find_first_not_of(' '));
      // Reading stops at the first character that is no digit: eight blanks and "12" give block
      // 12, while blanks alone give 0, no memo.
      for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        block = block * 10 + std::uint32_t(c - '0');
      }
    }
    if (!block || !memo_.is_open() || !memo_.read(block, out)) out.clear();
  } else {
    // For a field of blanks npos + 1 wraps to 0 and the whole text goes.
    out.erase(out.find_last_not_of(' ') + 1);
    if (f.subtype != 0) out.erase(0, out.find_first_not_of(' '));  // numbers stand right-aligned
  }
  if (code_page())
    screen::convert_text(reinterpret_cast<unsigned char*>(out.data()), out.size(), code_page(), screen::internal_code_page());
  return out;
}

void DbfTable::set_text(std::uint8_t* record, int field, const std::string& value) {
  const Field f = structure_.field(field);
  if (f.type == kUnsignedBits) return;
  std::string bytes = value;
  if (code_page())
    screen::convert_text(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), screen::internal_code_page(), code_page());
  const std::uint32_t at = dbf_field_offset(f);
  const std::uint32_t size = std::uint32_t(f.size);
  if (f.type == kMemo) {
    std::string number(size, ' ');
    if (!bytes.empty()) {
      std::uint32_t block = 0;
      // The memo is written before the buffer gets its block number; the former block stays in the
      // file, as write adds new ones.
      if (!memo_.is_open() || !memo_.write(bytes, block)) fail(kErrMemoWrite);
      const std::string digits = std::to_string(block);
      if (size == 4) put32(reinterpret_cast<std::uint8_t*>(number.data()), block);
      else number.replace(size - std::min<std::size_t>(digits.size(), size), digits.size(), digits);
    }
    std::memcpy(record + at, number.data(), size);
    return;
  }
  // The number "12.5" in a field of 8 gets four blanks in front, and the resize below then has
  // nothing to add.
  if (f.subtype == 2 && bytes.size() < size) bytes.insert(0, size - bytes.size(), ' ');  // numbers right-aligned
  bytes.resize(size, ' ');
  std::memcpy(record + at, bytes.data(), size);
}

}  // namespace telun::data
