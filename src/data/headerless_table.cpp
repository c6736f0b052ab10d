// headerless_table.cpp — counting, appending and closing headerless files.
#include "data/headerless_table.h"

#include <random>
#include <vector>

#include "data/record_checksum.h"
#include "data/open_files.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

std::uint16_t random16() {
  static std::mt19937 rng{std::random_device{}()};
  return std::uint16_t(rng());
}

}  // namespace

HeaderlessTable::~HeaderlessTable() { close_quietly(); }

std::unique_ptr<TableFile> HeaderlessTable::create(const std::string& host_path, const Structure& structure,
                                                   const CreateOptions& options) {
  check_creatable(structure, host_path);
  std::unique_ptr<HeaderlessTable> t(new HeaderlessTable());
  t->path_ = host_path;
  t->structure_ = structure;
  t->network_ = options.network;
  t->record_length_ = structure.record_bytes();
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
  t->attach(file_number, base, limit);
  try {
    t->open_records();
    t->setup_cache();
  } catch (const RunError&) {
    t->release();
    throw;
  }
  return t;
}

void HeaderlessTable::open_records() {
  header_ = TableHeader{};
  header_.marker = 0;
  record_length_ = structure_.record_bytes();
  if (record_length_ == 0) fail(176);
  checksums_ = structure_.has_record_checksum();
  checksum_word_ = int(record_length_ / 2) - 1;
  const std::int64_t length = io_.end();
  if (length < 0) fail(52);
  if (length % record_length_ == 3 || (record_length_ > 9 && length % record_length_ == 9)) {
    std::uint8_t trailer[3];
    if (io_.read_plain(length - 3, trailer, 3) != 3) fail(52);
    trailer_mode_ = trailer[1] & 3;
    const std::uint16_t salt = std::uint16_t(trailer[0] << 8 | trailer[2]);
    apply_scrambling(trailer_mode_ == 1 ? ScrambleMode::builtin_key : ScrambleMode::configured_key, salt);
  }
  header_.record_count = count_records();
}

std::uint32_t HeaderlessTable::count_records() {
  const std::int64_t length = io_.end();
  if (length < 0) fail(52);
  std::int64_t usable = length - (trailer_mode_ >= 0 ? 3 : 0);
  std::int64_t n = usable / record_length_;
  const std::int64_t rest = usable % record_length_;
  std::uint8_t mark[6];
  if (rest == 6 || (rest == 0 && n > 0)) {
    const std::int64_t at = rest ? n * record_length_ : (n - 1) * std::int64_t(record_length_);
    if (io_.read(at, mark, 6) == 6 && get16(mark) == 0xFFFF) {
      header_.table_checksum = get16(mark + 2);
      if (!rest) --n;  // an end mark in the last slot
    } else if (rest) {
      fail(180);
    }
  } else if (rest != 0) {
    fail(180);
  }
  return std::uint32_t(n);
}

std::uint32_t HeaderlessTable::count() {
  header_.record_count = count_records();
  return header_.record_count;
}

bool HeaderlessTable::is_end_mark(const std::uint8_t* record) const { return get16(record) == 0xFFFF; }

std::uint32_t HeaderlessTable::append_record(std::uint8_t* buffer, std::uint32_t length, bool) {
  length = stored_length(length);
  const std::uint32_t n = count() + 1;
  const std::int64_t pos = record_position(n);
  if (checksums_) header_.table_checksum = std::uint16_t(header_.table_checksum + stamp_checksum(buffer, checksum_word_));
  std::vector<std::uint8_t> out(buffer, buffer + record_length_);
  std::uint8_t mark[6];
  put16(mark, 0xFFFF);
  put16(mark + 2, header_.table_checksum);
  put16(mark + 4, 0xFFFF);
  out.insert(out.end(), mark, mark + 6);
  const std::size_t plain_from = out.size();
  if (trailer_mode_ >= 0) {  // the trailer stays last until close rewrites it
    out.push_back(std::uint8_t(salt_ >> 8));
    out.push_back(std::uint8_t(trailer_mode_));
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

void HeaderlessTable::close() {
  if (file_number_ < 0) return;
  struct Release {
    HeaderlessTable* t;
    ~Release() { t->release(); }
  } release{this};
  if (io_.pending() && !io_.flush()) fail(19);
  if (!shared_writable(file_number_) || !write_header_) return;
  if (io_.scrambler().active() && trailer_mode_ >= 0) {
    const std::int64_t end = std::int64_t(count_records()) * record_length_;
    const std::uint8_t trailer[3] = {std::uint8_t(salt_ >> 8), std::uint8_t((random16() & 0xFC) | trailer_mode_),
                                     std::uint8_t(salt_)};
    if (!io_.truncate(end) || !io_.write_plain(end, trailer, 3)) fail(326);
  }
}

}  // namespace telun::data
