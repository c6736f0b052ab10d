// table_io.h — positioned I/O of one open table: scrambling, the write-behind buffer, the
// read cache and the change map that keeps that cache right when other stations write.
//
// Positions are relative to the table base (a container member's offset, else 0). Records
// and the structure go through read()/write(), which scramble; the header goes through
// read_plain()/write_plain(). A header read always goes to the file, never to the cache.
#pragma once

#include <cstdint>
#include <vector>

#include "data/scramble.h"
#include "platform/os/files.h"

namespace telun::data {

inline constexpr int kChangeMapCounters = 2048;
inline constexpr std::size_t kChangeMapBytes = 4096;

class TableIO {
 public:
  TableIO() = default;
  TableIO(const TableIO&) = delete;
  TableIO& operator=(const TableIO&) = delete;
  ~TableIO() { detach(); }

  // Tables open on the same file in this process see each other's writes: a write drops
  // what the others cached of those bytes.
  void attach(os::File* file, std::int64_t base);
  void detach();
  // Absolute offset no write may reach (the next member of a container); 0: none.
  void set_limit(std::int64_t limit) { limit_ = limit; }
  std::int64_t limit() const { return limit_; }
  void set_scrambler(const Scrambler& s) { scrambler_ = s; }
  const Scrambler& scrambler() const { return scrambler_; }
  std::int64_t base() const { return base_; }
  os::File* file() const { return file_; }

  // shared: other stations may write. A shared table is cached only with a change map;
  // a table used by this station alone is always cached.
  void configure_cache(bool shared, bool enabled);
  // The change map at absolute file offset `offset`, blocks of granularity × 512 bytes.
  void set_change_map(std::int64_t offset, std::uint16_t granularity);
  void enable_write_buffer(std::size_t capacity);
  std::size_t pending() const { return pending_; }

  long read(std::int64_t pos, std::uint8_t* out, std::size_t length);
  bool write(std::int64_t pos, const std::uint8_t* data, std::size_t length);
  // Appends through the write-behind buffer when it is on (else as write()).
  bool write_behind(std::int64_t pos, const std::uint8_t* data, std::size_t length);
  long read_plain(std::int64_t pos, std::uint8_t* out, std::size_t length);
  bool write_plain(std::int64_t pos, const std::uint8_t* data, std::size_t length);
  bool flush();
  // Length of the table from its base, pending bytes included; -1 on failure.
  std::int64_t end();
  bool truncate(std::int64_t pos);

  // Compares the change map with the copy taken before and drops cached blocks that other
  // stations wrote; `force` ignores the check interval.
  void check_changes(bool force);
  void drop_cache();
  int last_error() const { return error_; }

 private:
  struct Block {
    std::int64_t number = -1;
    std::size_t valid = 0;
  };
  static constexpr std::size_t kBlockBytes = 32 * 1024;
  static constexpr std::size_t kBlocks = 32;
  // Random reads (a search's probes) keep the 512-byte pieces they fall in, by piece number.
  static constexpr std::size_t kPieceBytes = 512;
  static constexpr std::size_t kPieces = 4096;

  long raw_read(std::int64_t abs, std::uint8_t* out, std::size_t length);
  bool raw_write(std::int64_t abs, const std::uint8_t* data, std::size_t length);
  bool cacheable(std::int64_t abs, std::size_t length) const;
  void update_cache(std::int64_t abs, const std::uint8_t* data, std::size_t length);
  long read_piece(std::int64_t abs, std::uint8_t* out, std::size_t length);
  bool holds_piece(std::int64_t abs) const;
  template <class Visit>
  void visit_pieces(std::int64_t abs, std::int64_t length, const Visit& visit);
  void drop_range(std::int64_t abs, std::int64_t length);
  void count_changes(std::int64_t abs, std::size_t length);
  void drop_in_others(std::int64_t abs, std::size_t length);
  bool write_file(std::int64_t abs, const std::uint8_t* data, std::size_t length);

  os::File* file_ = nullptr;
  std::int64_t base_ = 0;
  std::int64_t limit_ = 0;
  Scrambler scrambler_;
  int error_ = 0;

  // write-behind buffer
  std::vector<std::uint8_t> buffer_;
  std::int64_t buffer_at_ = 0;  // absolute offset of buffer_[0]
  std::size_t pending_ = 0;

  // read cache
  bool cache_on_ = false, shared_ = false;
  std::vector<std::uint8_t> cache_;
  Block blocks_[kBlocks];
  std::vector<std::uint8_t> pieces_;
  std::vector<std::int64_t> piece_numbers_;  // -1: empty slot
  std::int64_t last_read_end_ = -1;
  std::int64_t last_check_ms_ = 0;

  // change map
  std::int64_t map_at_ = 0;
  std::int64_t map_block_ = 0;  // bytes per counter
  std::vector<std::uint16_t> map_copy_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace telun::data
