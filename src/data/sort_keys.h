// sort_keys.h — sort keys: key parts in their memory and stored forms, the comparison of two
// records by a key, and the search of a table kept in key order (a sorted prefix, then the
// rest scanned).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace telun::data {

inline constexpr int kMaxKeyParts = 5;
inline constexpr std::size_t kStoredKeyPartBytes = 8;
inline constexpr std::size_t kMemoryKeyPartBytes = 10;
inline constexpr std::size_t kStoredKeyBytes = kMaxKeyParts * kStoredKeyPartBytes;  // the trailer block's 40

// Comparison modes (type byte bits 5..7).
inline constexpr int kModePlain = 0;
inline constexpr int kModeWide = 2;     // numbers: 64-bit; text: the comparison form (collation.h)
inline constexpr int kModeNarrow = 1;   // numbers: 32-bit
inline constexpr int kModeDate = 3;     // text: the first eight characters as YYYYMMDD

struct KeyPart {
  std::uint16_t position = 0;   // word position of the key field in the record
  std::uint8_t type_mode = 0;   // bits 0..4 field type, bits 5..7 comparison mode
  std::int8_t direction = 1;    // negative: descending; bits 0..1: the kind equal keys share
  std::uint16_t length = 0;     // bits for bit-field types, bytes for text
  std::uint16_t offset = 0;     // bit offset for bit-field types, byte offset for text

  int type() const { return type_mode & 0x1F; }
  int mode() const { return type_mode >> 5; }
  bool descending() const { return direction < 0; }
  int kind() const { return direction & 3; }
  bool operator==(const KeyPart&) const = default;
};

using SortKey = std::vector<KeyPart>;

// The 8-byte stored form and the 10-byte memory form (little-endian words).
std::array<std::uint8_t, kStoredKeyPartBytes> encode_stored(const KeyPart& p);
KeyPart decode_stored(const std::uint8_t* bytes);
std::array<std::uint8_t, kMemoryKeyPartBytes> encode_memory(const KeyPart& p);
KeyPart decode_memory(const std::uint8_t* bytes);
// A whole key as the trailer block keeps it: five parts, those past the count zero (a key of
// more parts keeps its first five).
std::array<std::uint8_t, kStoredKeyBytes> encode_stored_key(const SortKey& key);
SortKey decode_stored_key(const std::uint8_t* bytes, int parts);

// Bytes a number key part reads: 8 in comparison mode 2, else its length when that is 1 or
// 2, else 4. Numbers, dates (32-bit day numbers), doubles and date-and-time values compare
// by value; unsigned numbers (type 5) as unsigned.
int number_key_bytes(const KeyPart& p);

// Two records (record_length bytes each) by a key: negative, 0 or positive.
int compare_records(const std::uint8_t* a, const std::uint8_t* b, std::size_t record_length, const SortKey& key);
// Whether a stored key is the requested one: the same count and every part the same in
// position, type byte, length, offset, direction sign and kind.
bool same_key(const SortKey& stored, const SortKey& wanted);

// What a table says of its order: 0 sorted by this key to its last record, 2 the same key
// with only a prefix sorted, 1 another key, no key, or no header.
int check_sort_key(const SortKey& stored, bool sorted_flag, std::uint32_t sorted_prefix, std::uint32_t count,
                   const SortKey& wanted, bool has_header = true);

// Records read by number (1-based) into a buffer; false when the read failed.
using RecordReader = std::function<bool(std::uint32_t n, std::uint8_t* buffer)>;

struct PrefixExtension {
  std::uint32_t sorted_prefix = 0;
  bool order_broken = false;  // a record out of order was met (flag bit 15)
  bool read_failed = false;   // a read failed (flag bit 5 to be cleared)
};
// From the sorted prefix (at least 1) on, each following record compared with the one before,
// up to the first one out of order or the end.
PrefixExtension extend_sorted_prefix(std::uint32_t sorted_prefix, std::uint32_t count, std::size_t record_length,
                                     const SortKey& key, const RecordReader& read);

struct KeySearch {
  std::optional<std::uint32_t> found;  // the first record whose key equals the probe's
  std::uint32_t reads = 0;             // records read to find it
};
// The first record equal to `probe` by the key: binary search over the sorted prefix, then
// the records after it one by one.
KeySearch search_by_key(const std::uint8_t* probe, std::uint32_t sorted_prefix, std::uint32_t count,
                        std::size_t record_length, const SortKey& key, const RecordReader& read);

}  // namespace telun::data
