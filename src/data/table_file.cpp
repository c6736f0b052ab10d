// table_file.cpp — creating, opening, validating and closing tables, and their header.
#include "data/table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "data/container.h"
#include "data/open_files.h"
#include "data/stored_structure.h"
#include "data/structure_code_page.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "shell/run_error.h"

namespace telun::data {
namespace {

bool is_null_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name == "null.rda";
}

std::uint16_t random16() {
  static std::mt19937 rng{std::random_device{}()};
  return std::uint16_t(rng());
}

std::uint32_t now_seconds() { return std::uint32_t(os::wall_clock_ms() / 1000); }

std::size_t trailer_size(const Structure& s, const std::vector<std::uint8_t>& given) {
  if (!(s.flags() & sf::kExtensionTable)) return 40;
  const std::size_t n = given.size() >= 4 ? (given.size() - 4) / 42 : 0;
  return 4 + 42 * n;
}

}  // namespace

std::function<void()>& TableFile::after_record_write() {
  static std::function<void()> hook;
  return hook;
}

TableFile::~TableFile() {
  try {
    close();
  } catch (const RunError&) {
    // A destructor cannot report; close() explicitly to see the error.
  }
}

void TableFile::fail(int number) const { raise_error(number, path_); }

void TableFile::open_file(bool create) {
  int error = 0;
  file_number_ = open_shared(path_, create ? FileAccess::create : FileAccess::read, error);
  if (file_number_ < 0) fail(create ? 326 : 44);
  io_.attach(shared_file(file_number_), 0);
}

// A new member goes at the end of the container (created when missing); its slot is filled
// once the member is written, all under a lock of the container's prefix.
void TableFile::open_container_for_create(const std::string& container, int member) {
  int error = 0;
  const bool exists = os::file_exists(container);
  file_number_ = open_shared(container, exists ? FileAccess::read_write : FileAccess::create, error, path_);
  if (file_number_ < 0) fail(345);
  os::File* f = shared_file(file_number_);
  const std::int64_t deadline = os::monotonic_ms() + settings().lock_wait_ms;
  while (!f->lock(0, 12)) {
    if (os::monotonic_ms() > deadline) {
      close_file();
      fail(28);
    }
    os::sleep_ms(1);
  }
  container_locked_ = true;
  try {
    const std::int64_t base = reserve_member(*f, member, path_);
    container_member_ = true;
    io_.attach(f, base);
  } catch (const RunError&) {
    close_file();
    throw;
  }
}

void TableFile::publish_in_container(int member) {
  os::File* f = io_.file();
  const bool ok = io_.flush() && publish_member(*f, member, io_.base());
  f->unlock(0, 12);
  container_locked_ = false;
  if (!ok) fail(326);
}

// Another member may have been put after this one since it was opened: growth stops there.
void TableFile::refresh_container_limit() {
  if (container_member_ && io_.limit() == 0) io_.set_limit(member_limit(*io_.file(), io_.base()));
}

void TableFile::apply_scrambling(ScrambleMode mode, std::uint16_t salt) {
  salt_ = salt;
  const auto& s = settings();
  if (mode == ScrambleMode::configured_key) {
    if (!s.table_key_set) fail(197);
    io_.set_scrambler(Scrambler(s.table_key, salt));
  } else if (mode == ScrambleMode::builtin_key) {
    if (!s.allow_builtin_key) fail(127);
    io_.set_scrambler(Scrambler(s.builtin_key, salt));
  } else {
    io_.set_scrambler(Scrambler());
  }
}

void TableFile::setup_cache() {
  io_.configure_cache(network_, true);
  if (header_.has_change_map() && !headerless_)
    io_.set_change_map(io_.base() + header_.change_map_offset, header_.change_map_granularity);
}

std::unique_ptr<TableFile> TableFile::create(const std::string& host_path, const Structure& structure,
                                             const CreateOptions& options) {
  std::unique_ptr<TableFile> t(new TableFile());
  t->path_ = host_path;
  if (is_null_name(host_path)) {
    t->file_number_ = kNullFileNumber;
    t->structure_ = structure;
    return t;
  }
  if (structure.empty() || structure.record_bytes() == 0 || structure.record_bytes() > 0xFFFF) t->fail(264);
  t->structure_ = structure;
  t->network_ = options.network;
  t->record_length_ = structure.record_bytes();
  std::string container;
  int member = 0;
  const bool in_container = container_member_name(host_path, container, member);
  if (in_container) {
    if (structure.flags() & sf::kForeign) t->fail(264);  // a member needs its header
    t->open_container_for_create(container, member);
  } else {
    t->open_file(true);
  }

  if (structure.flags() & sf::kForeign) {  // headerless: records only
    t->headerless_ = true;
    t->checksums_ = false;
    t->setup_cache();
    return t;
  }

  const std::vector<std::uint8_t> stored = to_stored(structure, true);
  TableHeader& h = t->header_;
  h.record_length = std::uint16_t(t->record_length_);
  h.structure_size = std::uint32_t(stored.size());
  h.structure_end = std::uint32_t(kHeaderBytes + stored.size());
  const std::size_t tsize = trailer_size(structure, options.trailer);
  if (structure.flags() & sf::kExtensionTable) h.key_parts = std::uint16_t((tsize - 4) / 42);
  h.flags = std::uint16_t(((structure.flags() & sf::kExtensionTable) ? tf::kExtension : 0) |
                          (int(options.scramble) << tf::kScrambleShift) |
                          (((options.code_page ? options.code_page : structure.code_page()) & 0xF)
                           << tf::kCodePageShift) |
                          (in_container ? tf::kContainer : 0));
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
    h.change_map_offset = std::uint32_t((end + 4095) / 4096 * 4096);
    h.change_map_granularity = 32;
    h.change_map_counters = kChangeMapCounters;
    h.flags |= tf::kChangeMap;
    end = h.change_map_offset + std::int64_t(kChangeMapBytes);
  }
  h.data_start = std::uint32_t(end);

  t->apply_scrambling(options.scramble, h.salt);
  const auto head = encode_header(h);
  std::vector<std::uint8_t> trailer(tsize, 0);
  std::copy_n(options.trailer.begin(), std::min(options.trailer.size(), tsize), trailer.begin());
  bool ok = t->io_.write_plain(0, head.data(), head.size()) &&
            t->io_.write(kHeaderBytes, stored.data(), stored.size()) &&
            t->io_.write(h.structure_end, trailer.data(), trailer.size());
  if (ok && levels) {
    const auto area = RecordDirectory::initial_area(h.past_trailer, levels, shift);
    ok = t->io_.write(h.past_trailer, area.data(), area.size());
  }
  if (ok && h.has_change_map()) {
    const std::vector<std::uint8_t> map(kChangeMapBytes, 0x01);
    ok = t->io_.write_plain(h.change_map_offset, map.data(), map.size());
  }
  if (!ok) t->fail(326);
  if (in_container) t->publish_in_container(member);
  t->directory_.attach(&t->io_, h.past_trailer, levels, shift);
  t->checksums_ = structure.has_record_checksum();
  t->checksum_word_ = h.fixed_last_word;
  t->setup_cache();
  if (options.buffer_size) {
    t->io_.enable_write_buffer(std::max<std::size_t>(options.buffer_size, t->record_length_));
    t->buffered_fill_ = true;
  }
  return t;
}

std::unique_ptr<TableFile> TableFile::open(const std::string& host_path, const Structure* structure,
                                           const OpenOptions& options) {
  std::unique_ptr<TableFile> t(new TableFile());
  t->path_ = host_path;
  if (is_null_name(host_path)) {
    t->file_number_ = kNullFileNumber;
    if (structure) t->structure_ = *structure;
    return t;
  }
  t->network_ = options.network;
  t->write_header_ = options.write_header;
  try {
    std::string container;
    int member = 0;
    ContainerMember m;
    if (container_member_name(host_path, container, member)) {
      int error = 0;
      t->file_number_ = open_shared(container, FileAccess::read, error, host_path);
      if (t->file_number_ < 0) t->fail(345);
      m = locate_member(*shared_file(t->file_number_), member, host_path);
      t->container_member_ = true;
      t->io_.attach(shared_file(t->file_number_), m.base);
      t->io_.set_limit(m.limit);
    } else {
      t->open_file(false);
    }
    std::uint8_t raw[kHeaderBytes] = {};
    const long n = t->io_.read_plain(0, raw, kHeaderReadBytes);
    if (n < 0) t->fail(58);
    t->header_ = decode_header(raw);
    if (n >= 4 && get32(raw) == kHeaderMarker && n < long(kHeaderReadBytes)) t->fail(58);  // truncated header
    if (n == long(kHeaderReadBytes) && is_table_header(t->header_)) {
      t->open_rda(structure, options);
      if (m.shared_change_map) {
        t->header_.change_map_offset = std::uint32_t(m.change_map_offset - m.base);
        t->header_.change_map_granularity = m.granularity;
        t->header_.change_map_counters = m.counters;
        t->header_.flags |= tf::kChangeMap;
      }
    } else {
      if (!structure) t->fail(44);
      t->open_headerless(*structure);
    }
    t->setup_cache();
  } catch (const RunError&) {
    t->close_file();
    throw;
  }
  return t;
}

void TableFile::open_rda(const Structure* given, const OpenOptions& options) {
  TableHeader& h = header_;
  if (h.short_header()) {
    h.record_count = h.current_record = 0;
    h.directory_levels = 0;
    h.entry_shift = 0;
    h.created = h.written = h.creation_tick = 0;
  }
  apply_scrambling(h.scramble_mode(), h.salt);
  if (given) {
    structure_ = *given;
  } else {
    if (h.short_header() || h.structure_size < kStoredHeaderBytes || h.structure_size > (1u << 24)) fail(388);
    std::vector<std::uint8_t> block(h.structure_size);
    if (io_.read(h.structure_offset, block.data(), block.size()) != long(block.size())) fail(58);
    auto s = from_stored(block.data(), block.size());
    if (!s) fail(388);
    adapt_to_run_code_page(*s, path_);
    structure_ = std::move(*s);
  }
  const bool memory_image = structure_.flags() & sf::kMemoryImage;
  const std::uint32_t wanted = options.record_length ? options.record_length : structure_.record_bytes();
  if (h.record_length == 0 || (wanted != h.record_length && !memory_image)) fail(176);
  record_length_ = h.record_length;
  if (!h.short_header() && h.data_start < kHeaderBytes) fail(58);
  if (h.directory_levels) {
    const int shift = h.entry_shift == 3 ? 3 : 2;
    directory_.attach(&io_, h.past_trailer, h.directory_levels, shift);
  } else {
    const std::int64_t end = io_.end();
    const std::int64_t needed = std::int64_t(h.data_start) + std::int64_t(h.record_count) * record_length_;
    if (end < 0 || end < needed) fail(58);  // records the header counts are missing
  }
  if (h.code_page()) set_text_code_page(structure_, h.code_page());
  checksums_ = structure_.has_record_checksum() && !(h.flags & tf::kExtension) && !h.short_header();
  checksum_word_ = h.fixed_last_word;
  if (checksum_word_ < 0 || std::uint32_t(checksum_word_) * 2 + 2 > record_length_) checksums_ = false;
  current_ = h.current_record;
}

void TableFile::open_headerless(const Structure& given) {
  headerless_ = true;
  structure_ = given;
  header_ = TableHeader{};
  header_.marker = 0;
  record_length_ = given.record_bytes();
  if (record_length_ == 0) fail(176);
  checksums_ = given.has_record_checksum();
  checksum_word_ = int(record_length_ / 2) - 1;
  const std::int64_t length = io_.end();
  if (length < 0) fail(52);
  if (length % record_length_ == 3 || (record_length_ > 9 && length % record_length_ == 9)) {
    std::uint8_t trailer[3];
    if (io_.read_plain(length - 3, trailer, 3) != 3) fail(52);
    scramble_trailer_mode_ = trailer[1] & 3;
    const std::uint16_t salt = std::uint16_t(trailer[0] << 8 | trailer[2]);
    apply_scrambling(scramble_trailer_mode_ == 1 ? ScrambleMode::builtin_key : ScrambleMode::configured_key, salt);
  }
  header_.record_count = count_headerless();
}

std::uint32_t TableFile::count_headerless() {
  const std::int64_t length = io_.end();
  if (length < 0) fail(52);
  std::int64_t usable = length - (scramble_trailer_mode_ >= 0 ? 3 : 0);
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

std::uint32_t TableFile::count() {
  if (is_null()) return 0;
  if (headerless_) header_.record_count = count_headerless();
  return header_.record_count;
}

std::optional<ExtensionTable> TableFile::extension_table() {
  if (is_null() || headerless_ || !(header_.flags & tf::kExtension)) return std::nullopt;
  std::vector<std::uint8_t> bytes(extension_table_bytes(header_.key_parts));
  if (io_.read(header_.structure_end, bytes.data(), bytes.size()) != long(bytes.size())) fail(58);
  return decode_extension_table(bytes.data(), bytes.size());
}

void TableFile::read_header() {
  if (is_null() || headerless_) return;
  std::uint8_t raw[kHeaderBytes] = {};
  if (io_.read_plain(0, raw, kHeaderReadBytes) != long(kHeaderReadBytes)) fail(58);
  const TableHeader fresh = decode_header(raw);
  if (!is_table_header(fresh) || fresh.record_length != header_.record_length) fail(58);
  const bool granularity_changed = fresh.change_map_granularity != header_.change_map_granularity;
  const TableHeader mine = header_;
  header_ = fresh;
  if (container_member_) {  // a container's shared change map stays
    header_.change_map_offset = mine.change_map_offset;
    header_.change_map_granularity = mine.change_map_granularity;
    header_.change_map_counters = mine.change_map_counters;
    header_.flags |= mine.flags & tf::kChangeMap;
  }
  if (granularity_changed && header_.has_change_map() && !container_member_)
    io_.set_change_map(io_.base() + header_.change_map_offset, header_.change_map_granularity);
  io_.check_changes(true);
}

void TableFile::write_header() {
  if (is_null() || headerless_) return;
  header_.current_record = current_;
  header_.written = now_seconds();
  const auto raw = encode_header(header_);
  if (!io_.write_plain(0, raw.data(), raw.size())) fail(326);
}

namespace {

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

void set_header_owner(os::File* f, std::int64_t base, TableFile* owner) {
  HeaderOwners& h = header_owners();
  std::lock_guard lock(h.mutex);
  if (owner) h.owners[{f, base}] = owner;
  else h.owners.erase({f, base});
}

}  // namespace

void TableFile::lock_header() {
  if (header_locked_) return;
  os::File* f = io_.file();
  // Another object on this file filling through its buffer hands its records and header over.
  if (TableFile* other = header_owner(f, io_.base()); other && other != this) other->flush();
  if (TableFile* other = header_owner(f, io_.base()); other && other != this) fail(28);
  const std::int64_t deadline = os::monotonic_ms() + settings().lock_wait_ms;
  while (!f->lock(io_.base() + kHeaderLockByte, 1)) {
    if (os::monotonic_ms() > deadline) fail(28);
    os::sleep_ms(1);
  }
  header_locked_ = true;
  set_header_owner(f, io_.base(), this);
}

void TableFile::unlock_header() {
  if (!header_locked_) return;
  set_header_owner(io_.file(), io_.base(), nullptr);
  io_.file()->unlock(io_.base() + kHeaderLockByte, 1);
  header_locked_ = false;
}

void TableFile::flush() {
  if (is_null() || file_number_ < 0) return;
  if (io_.pending()) refresh_container_limit();
  if (io_.pending() && !io_.flush()) {
    unlock_header();
    fail(19);
  }
  if (buffered_fill_ && header_locked_) {
    write_header();
    unlock_header();
  }
}

void TableFile::close() {
  if (file_number_ < 0) return;
  if (is_null()) {
    file_number_ = -1;
    return;
  }
  struct Release {
    TableFile* t;
    ~Release() { t->close_file(); }
  } release{this};
  if (io_.pending()) refresh_container_limit();
  if (io_.pending() && !io_.flush()) fail(19);
  if (!shared_writable(file_number_) || !write_header_) return;
  if (headerless_) {
    if (io_.scrambler().active() && scramble_trailer_mode_ >= 0) {
      const std::int64_t end = std::int64_t(count_headerless()) * record_length_;
      const std::uint8_t trailer[3] = {std::uint8_t(salt_ >> 8),
                                       std::uint8_t((random16() & 0xFC) | scramble_trailer_mode_),
                                       std::uint8_t(salt_)};
      if (!io_.truncate(end) || !io_.write_plain(end, trailer, 3)) fail(326);
    }
    return;
  }
  if (buffered_fill_ && header_locked_) {
    write_header();
    unlock_header();
  }
  if (network_ && header_.has_change_map() && !container_member_) {
    // The change map's blocks grow with the file: about twice for every 16 MiB.
    lock_header();
    read_header();
    const std::int64_t length = io_.end();
    const int k = int((length / 1024 + 511) / 16384);
    const std::uint16_t granularity = std::uint16_t(std::min(32 << std::min(k, 10), 0x8000));
    if (granularity != header_.change_map_granularity) {
      header_.change_map_granularity = granularity;
      current_ = header_.current_record;
      write_header();
    }
    unlock_header();
  }
}

void TableFile::close_file() {
  if (file_number_ < 0 || is_null()) {
    file_number_ = -1;
    return;
  }
  unlock_header();
  if (container_locked_) {
    io_.file()->unlock(0, 12);
    container_locked_ = false;
  }
  io_.detach();
  close_shared(file_number_);
  file_number_ = -1;
}

}  // namespace telun::data
