// table_header.h — the 104-byte header at the base of an ".rda" table, field by field.
#pragma once

#include <array>
#include <cstdint>

namespace telun::data {

inline constexpr std::size_t kHeaderBytes = 104;
inline constexpr std::size_t kHeaderReadBytes = 102;  // the reader takes no more than this
inline constexpr std::uint32_t kHeaderMarker = 0xFFFFFFFF;
inline constexpr std::int64_t kHeaderLockByte = 102;  // header and append lock

// Table flags at 0x30.
namespace tf {
inline constexpr std::uint16_t kExtension = 1 << 0;
inline constexpr std::uint16_t kChangeMap = 3 << 3;
inline constexpr std::uint16_t kSorted = 1 << 5;
inline constexpr int kScrambleShift = 6;
inline constexpr std::uint16_t kScrambleMask = 3 << 6;
inline constexpr std::uint16_t kContainer = 1 << 8;
inline constexpr std::uint16_t kOptionCopy = 1 << 9;
inline constexpr int kCodePageShift = 11;
inline constexpr std::uint16_t kCodePageMask = 0xF << 11;
inline constexpr std::uint16_t kKeyOrderBroken = 1 << 15;
}  // namespace tf

enum class ScrambleMode { none = 0, configured_key = 1, builtin_key = 2 };

struct TableHeader {
  std::uint32_t marker = kHeaderMarker;
  std::uint32_t data_start = 0;
  std::uint16_t record_length = 0;
  std::uint32_t structure_offset = kHeaderBytes;
  std::uint32_t structure_size = 0;     // 24 bits: 0x0E low 16, 0x49 high 8
  std::uint32_t record_count = 0;
  std::uint32_t current_record = 0;
  std::uint32_t past_trailer = 0;       // directory root in variable-length tables
  std::uint32_t reserved_1c = 0, reserved_20 = 0;
  std::uint16_t directory_levels = 0;
  std::uint16_t fixed_last_word = 0;
  std::uint16_t table_checksum = 0;
  std::uint32_t structure_end = 0;
  std::uint16_t key_parts = 0;          // or extension entry count
  std::uint16_t flags = 0;
  std::uint32_t sorted_prefix = 0;
  std::uint32_t created = 0;
  std::uint32_t written = 0;
  std::uint32_t creation_tick = 0;
  std::uint16_t salt = 0;
  std::uint32_t last_identifier = 0;
  std::uint8_t entry_shift = 0;
  std::uint16_t change_map_counters = 0;
  std::uint16_t change_map_granularity = 0;
  std::uint32_t change_map_offset = 0;
  std::uint32_t greatest_length = 0;    // 24 bits
  std::uint8_t write_counter = 0;
  std::uint32_t reserved_56 = 0;
  std::uint8_t reserved_66 = 0, reserved_67 = 0;

  bool short_header() const { return structure_offset <= 16; }
  ScrambleMode scramble_mode() const { return ScrambleMode((flags & tf::kScrambleMask) >> tf::kScrambleShift); }
  bool has_change_map() const { return (flags & tf::kChangeMap) == tf::kChangeMap; }
  int code_page() const { return (flags & tf::kCodePageMask) >> tf::kCodePageShift; }
};

std::array<std::uint8_t, kHeaderBytes> encode_header(const TableHeader& h);
// Decodes the first 102 bytes; bytes 0x66 and 0x67 read as 0.
TableHeader decode_header(const std::uint8_t* bytes);
// Whether decoded bytes form a usable header (marker, directory levels below 10, shift below 4).
bool is_table_header(const TableHeader& h);

}  // namespace telun::data
