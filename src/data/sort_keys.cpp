// sort_keys.cpp — key parts, record comparison and searches by key.
#include "data/sort_keys.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/collation.h"
#include "data/field_types.h"
#include "data/sort_key_bytes.h"

namespace telun::data {
namespace {

// Compares records by a sort key, converts keys to and from their byte forms, and uses the
// comparison to extend or search a sorted prefix. compare_records asks compare_part about one part
// after another, and compare_part borrows its readers and numeric encodings from
// sort_key_bytes.cpp so that both orders agree. extend_sorted_prefix and search_by_key fetch
// records through the caller's reader, numbered from 1. The binary search relies on the prefix
// really being in order under the same key.
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::string_view bytes_at(const std::uint8_t* record, std::size_t record_length, std::size_t at, std::size_t n) {
  return record_bytes_at(record, record_length, at, n);
}

std::uint16_t word_at(const std::uint8_t* record, std::size_t record_length, std::size_t position) {
  return record_word_at(record, record_length, position);
}

template <class T>
int order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

int compare_text(std::string_view a, std::string_view b, int mode) {
  // append_part writes the comparison form for this mode, so compare_czech has to rank texts the
  // same way.
  if (mode == kModeWide) return compare_czech(a, b);
  if (mode == kModeDate) {
    return order(date_text_value(a), date_text_value(b));
  }
  // Reduced to -1, 0 or 1, since the library promises just the sign.
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compare_part(const std::uint8_t* a, const std::uint8_t* b, std::size_t length, const KeyPart& p) {
  const std::size_t at = static_cast<std::size_t>(p.position) * 2;
  switch (p.type()) {
    case kUnsignedBits:
    case kValueList: {
      // `length` bits ending `offset` bits below the top of the word.
      const int bits = std::clamp<int>(p.length, 0, 16), shift = 16 - p.offset - bits;
      // Equal here means that the next key part decides.
      if (bits == 0 || shift < 0) return 0;
      const unsigned mask = (1u << bits) - 1;
      return order((word_at(a, length, p.position) >> shift) & mask, (word_at(b, length, p.position) >> shift) & mask);
    }
    case kText:
    case kGroupText:
      return compare_text(bytes_at(a, length, at + p.offset, p.length), bytes_at(b, length, at + p.offset, p.length),
                          p.mode());
    case kPeriod:
    case kPeriod15: {
      auto period = [&](const std::uint8_t* r) {
        // The same extraction as in append_part; both must change together or sorted tables would
        // no longer match searches.
        const int shift = 4 - p.offset;
        unsigned v = word_at(r, length, p.position);
        v = (shift >= 0 ? v >> shift : v << -shift) & 0xFFF;
        return p.length == 1 ? v % 12 : v;
      };
      return order(period(a), period(b));
    }
    case kNumber:
    case kNumber16:
    case kUnsignedNumber:
    case kDate:
    case kDate14:
    case kFloat:
    case kDateTime: {
      // Read as the key bytes order them (one form for sorts and searches alike).
      KeyPart ascending = p;
      // append_key_bytes would invert a descending part and compare_records would negate the
      // result again, cancelling the direction. Forcing ascending leaves the reversal to
      // compare_records alone.
      ascending.direction = 1;
      std::string x, y;
      append_key_bytes(a, length, SortKey{ascending}, x);
      append_key_bytes(b, length, SortKey{ascending}, y);
      const int c = x.compare(y);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: {
      // Other types by their bytes.
      const std::size_t n = p.length ? p.length : 2;
      return compare_text(bytes_at(a, length, at + p.offset, n), bytes_at(b, length, at + p.offset, n), kModePlain);
    }
  }
}

}  // namespace

std::array<std::uint8_t, kStoredKeyPartBytes> encode_stored(const KeyPart& p) {
  std::array<std::uint8_t, kStoredKeyPartBytes> out{};
  put16(&out[0], p.position);
  out[2] = p.type_mode;
  // The sign and the kind bits share this byte, so it is kept whole as two's complement.
  out[3] = static_cast<std::uint8_t>(p.direction);
  put16(&out[4], p.length);
  put16(&out[6], p.offset);
  return out;
}

KeyPart decode_stored(const std::uint8_t* b) {
  return {get16(b), b[2], static_cast<std::int8_t>(b[3]), get16(b + 4), get16(b + 6)};
}

std::array<std::uint8_t, kMemoryKeyPartBytes> encode_memory(const KeyPart& p) {
  std::array<std::uint8_t, kMemoryKeyPartBytes> out{};
  put16(&out[0], p.position);
  out[2] = p.type_mode;
  // The memory form leaves bytes 3 and 5 at zero, which moves direction, length and offset to 4, 6
  // and 8; the two forms are not interchangeable.
  out[4] = static_cast<std::uint8_t>(p.direction);
  put16(&out[6], p.length);
  put16(&out[8], p.offset);
  return out;
}

KeyPart decode_memory(const std::uint8_t* b) {
  return {get16(b), b[2], static_cast<std::int8_t>(b[4]), get16(b + 6), get16(b + 8)};
}

std::array<std::uint8_t, kStoredKeyBytes> encode_stored_key(const SortKey& key) {
  std::array<std::uint8_t, kStoredKeyBytes> out{};
  // Stops at the array's capacity, so surplus parts are dropped rather than written past the end.
  for (std::size_t i = 0; i < key.size() && i < static_cast<std::size_t>(kMaxKeyParts); ++i) {
    const auto part = encode_stored(key[i]);
    std::copy(part.begin(), part.end(), out.begin() + static_cast<std::ptrdiff_t>(i * kStoredKeyPartBytes));
  }
  return out;
}

SortKey decode_stored_key(const std::uint8_t* bytes, int parts) {
  SortKey key;
  // The count is clamped to 0 through 5, but the caller must still supply 8 readable bytes for
  // each part decoded.
  for (int i = 0; i < std::clamp(parts, 0, kMaxKeyParts); ++i) key.push_back(decode_stored(bytes + i * kStoredKeyPartBytes));
  return key;
}

int number_key_bytes(const KeyPart& p) {
  // The mode outranks the length: a part of length 2 in this mode still reads 8 bytes.
  if (p.mode() == kModeWide) return 8;
  return p.length == 1 || p.length == 2 ? p.length : 4;
}

int compare_records(const std::uint8_t* a, const std::uint8_t* b, std::size_t record_length, const SortKey& key) {
  for (const KeyPart& p : key) {
    const int c = compare_part(a, b, record_length, p);
    // The first differing part settles the order, and later parts are not looked at.
    if (c != 0) return p.descending() ? -c : c;
  }
  return 0;
}

bool same_key(const SortKey& stored, const SortKey& wanted) {
  if (stored.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const KeyPart& s = stored[i];
    const KeyPart& w = wanted[i];
    // Direction is compared by sign and kind rather than by value, so 1 and 5 match although
    // KeyPart's own equality tells them apart.
    if (s.position != w.position || s.type_mode != w.type_mode || s.length != w.length || s.offset != w.offset ||
        s.descending() != w.descending() || s.kind() != w.kind())
      return false;
  }
  return true;
}

int check_sort_key(const SortKey& stored, bool sorted_flag, std::uint32_t sorted_prefix, std::uint32_t count,
                   const SortKey& wanted, bool has_header) {
  // An empty stored key gives 1 even when the wanted key is empty too.
  if (!has_header || stored.empty() || !same_key(stored, wanted)) return 1;
  // The flag alone is not enough: with 10 records and a sorted prefix of 8 the answer is 2.
  return sorted_flag && sorted_prefix >= count ? 0 : 2;
}

PrefixExtension extend_sorted_prefix(std::uint32_t sorted_prefix, std::uint32_t count, std::size_t record_length,
                                     const SortKey& key, const RecordReader& read) {
  PrefixExtension out;
  // One record is in order by itself, so checking can start at 1; the min below brings an empty
  // table back to 0.
  std::uint32_t n = std::max<std::uint32_t>(sorted_prefix, 1);
  out.sorted_prefix = std::min(n, count);
  if (n >= count) return out;
  std::vector<std::uint8_t> before(record_length), next(record_length);
  if (!read(n, before.data())) {
    out.read_failed = true;
    return out;
  }
  // On entry to each round, before holds record n and records up to n are accepted as sorted. With
  // a prefix of 2 and record 4 below record 3, the loop accepts 3 and stops with n = 3.
  for (; n < count; ++n) {
    if (!read(n + 1, next.data())) {
      out.read_failed = true;
      break;
    }
    // Equal neighbours are in order and extend the prefix.
    if (compare_records(before.data(), next.data(), record_length, key) > 0) {
      out.order_broken = true;
      break;
    }
    // Swapping makes the record just read the next predecessor without copying it; the other
    // buffer is overwritten by the next read.
    before.swap(next);
  }
  out.sorted_prefix = n;
  return out;
}

KeySearch search_by_key(const std::uint8_t* probe, std::uint32_t sorted_prefix, std::uint32_t count,
                        std::size_t record_length, const SortKey& key, const RecordReader& read) {
  KeySearch out;
  std::vector<std::uint8_t> record(record_length);
  auto compare_at = [&](std::uint32_t n, int& c) {
    // Counted before the read, so a failed attempt is included.
    ++out.reads;
    if (!read(n, record.data())) return false;
    c = compare_records(record.data(), probe, record_length, key);
    return true;
  };
  // The first record of the sorted prefix not below the probe.
  std::uint32_t lo = 1, hi = std::min(sorted_prefix, count) + 1;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    int c = 0;
    if (!compare_at(mid, c)) return out;
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  if (lo <= std::min(sorted_prefix, count)) {
    int c = 0;
    // The buffer may hold another record by now (record 1 in that example), so lo is read again to
    // test for equality.
    if (compare_at(lo, c) && c == 0) {
      out.found = lo;
      return out;
    }
  }
  // Records past the prefix have no known order, so each is tested for equality and a larger key
  // does not end the scan.
  for (std::uint32_t n = std::min(sorted_prefix, count) + 1; n <= count; ++n) {
    int c = 0;
    if (!compare_at(n, c)) return out;
    if (c == 0) {
      out.found = n;
      return out;
    }
  }
  return out;
}

}  // namespace telun::data
