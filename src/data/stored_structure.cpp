// stored_structure.cpp — conversion between the memory and the stored form of structures.
#include "data/stored_structure.h"

#include <atomic>
#include <cstring>

#include "data/field_types.h"

namespace telun::data {
namespace {

// Converts structures between their memory form, an array of 16-bit words, and the packed stored
// block. to_stored and from_stored mirror each other, so a change to an offset, a bit position or
// the word order in one needs the same change in the other. Memory images bypass the packing in
// both directions. The constant is the stored header's length in words (19 words are 38 bytes) and
// also the mark in the low six bits of the first byte by which from_stored accepts a block.
constexpr int kStoredHeaderWords = 19;

bool is_memory_image(const std::uint8_t* data, std::size_t size) {
  return size >= 2 * hw::kHeaderWords && get16(data) == hw::kHeaderWords && (get16(data + 4) & sf::kMemoryImage);
}

int stored_descriptor_count(const std::uint8_t* desc, std::size_t avail_words, int user_fields, int d,
                            std::uint16_t flags) {
  if (!(flags & (sf::kSystemFieldsPlus | sf::kSystemFieldsTilde))) return user_fields;
  // Counted in words: with 3 user fields of 12 words the name starts at word 44, byte 88. The test
  // below keeps the name bytes inside both the descriptor and the block.
  const std::size_t at = std::size_t(user_fields) * d + 8;  // name of the descriptor after the user fields
  if (d < 10 || at + 2 > avail_words) return user_fields;
  const std::uint8_t* name = desc + at * 2;
  return (name[0] == '#' && name[1] == 'c' && name[2] == 'v') ? user_fields + 4 : user_fields;
}

}  // namespace

std::uint16_t next_structure_number() {
  // Atomic, so structures loaded at the same time get different numbers. The first is 1; after
  // 65535 the count wraps to 0.
  static std::atomic<std::uint16_t> counter{0};
  return ++counter;
}

std::vector<std::uint8_t> to_stored(const Structure& s, bool for_create) {
  const auto& w = s.words();
  if (s.flags() & sf::kMemoryImage) {
    std::vector<std::uint8_t> out(w.size() * 2);
    for (std::size_t i = 0; i < w.size(); ++i) put16(&out[2 * i], w[i]);
    return out;
  }
  const int d = s.descriptor_length();
  const int n = s.field_count();
  const std::size_t desc_end = s.descriptor_offset(n);
  // Words behind the last descriptor, which hold the lists and computed items; 0 when the
  // descriptors end the structure.
  const std::size_t rest = w.size() > desc_end ? w.size() - desc_end : 0;
  std::vector<std::uint8_t> out(kStoredHeaderBytes + (std::size_t(n) * d + rest) * 2, 0);
  std::uint8_t* h = out.data();
  const std::uint16_t flags = s.flags();
  // Flag bits 6 and 7 share the byte with the length mark: with both set it becomes 0x13 + 0x40 +
  // 0x80 = 0xD3. Bits 8 to 15 fill the next byte and bit 2 goes into byte 37; the other flag bits
  // are not stored.
  h[0] = std::uint8_t(kStoredHeaderWords | ((flags >> 6) & 1) << 6 | ((flags >> 7) & 1) << 7);
  h[1] = std::uint8_t(((flags >> 8) & 0xF) | ((flags >> 12) & 0xF) << 4);
  put16(h + 2, std::uint16_t(d));
  put16(h + 4, s.word(hw::kCarried3));
  put32(h + 6, s.dword(hw::kCarried4));
  put16(h + 10, s.word(hw::kFieldCount));
  put16(h + 12, s.word(hw::kRecordWords));
  put16(h + 14, s.word(hw::kRecordBytes));
  put16(h + 16, s.word(hw::kSizeBytes));
  for (int k = 0; k < 4; ++k) put16(h + 18 + 2 * k, for_create ? 0x2020 : s.word(hw::kIdentification + k));
  put16(h + 26, s.word(hw::kFirstGroupField));
  put16(h + 28, s.word(hw::kMemoKind));
  put16(h + 30, s.word(hw::kFixedBytes));
  put16(h + 32, s.word(hw::kFirstLongField));
  put16(h + 34, s.word(hw::kLongFieldCount));
  const std::uint16_t dir = s.word(hw::kDirectory);
  const int shift = (dir >> 5) & 7;
  // A shift of 2 is stored as 0, which from_stored turns back into 2 when there are directory
  // levels. Levels 3 with shift 2 give 0x03, with shift 3 they give 0x63.
  h[36] = std::uint8_t((dir & 0x1F) | (shift == 2 ? 0 : shift) << 5);
  h[37] = std::uint8_t(((dir >> 9) & 1) << 6 | ((flags >> 2) & 1) << 7);

  std::uint8_t* o = out.data() + kStoredHeaderBytes;
  // Memory word 3 moves behind word 7, so stored words 3 to 6 are memory words 4 to 7. Words from
  // 8 on keep their place.
  static constexpr int kOrder[8] = {0, 1, 2, 4, 5, 6, 7, 3};  // stored word k = memory word kOrder[k]
  for (int f = 0; f < n; ++f) {
    const std::size_t m = s.descriptor_offset(f);
    for (int k = 0; k < d; ++k) {
      std::uint16_t v = s.word(m + (k < 8 ? kOrder[k] : k));
      const int type = s.word(m) & 0x1F;
      // For these types the low 11 bits, the field size, are stored as zero and the decimals above
      // them stay: 0x2804 becomes 0x2800.
      if (k == 2 && type >= kLongText && type <= kLongBinary24) v &= ~0x7FF;
      put16(o, v);
      o += 2;
    }
  }
  for (std::size_t k = 0; k < rest; ++k, o += 2) put16(o, w[desc_end + k]);
  return out;
}

std::optional<Structure> from_stored(const std::uint8_t* data, std::size_t size) {
  if (is_memory_image(data, size)) {
    std::vector<std::uint16_t> w(size / 2);
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = get16(data + 2 * i);
    Structure s(std::move(w));
    const std::size_t end = s.descriptor_offset(s.field_count());
    // Descriptors that would run past the image are refused here, before anyone reads fields
    // through them.
    if (s.descriptor_length() < 9 || end > s.words().size()) return std::nullopt;
    s.set_dword(hw::kCarried4, 0);
    return s;
  }
  if (size < kStoredHeaderBytes || (data[0] & 0x3F) != kStoredHeaderWords) return std::nullopt;
  const int d = get16(data + 2);
  const int user_fields = get16(data + 10);
  if (d < 9 || d > 64) return std::nullopt;
  const std::size_t avail = (size - kStoredHeaderBytes) / 2;
  std::uint16_t flags = std::uint16_t(((data[0] >> 6) & 1) << 6 | ((data[0] >> 7) & 1) << 7 |
                                      (data[1] & 0xF) << 8 | (data[1] >> 4) << 12 | ((data[37] >> 7) & 1) << 2);
  const std::uint8_t* desc = data + kStoredHeaderBytes;
  const int n = stored_descriptor_count(desc, avail, user_fields, d, flags);
  // Keeps the copies below inside the block. With 50 words available and 12 per descriptor, 4
  // fields fit and leave 2 words for the lists; 5 would need 60 and give nothing.
  if (std::size_t(n) * d > avail) return std::nullopt;
  const std::size_t rest = avail - std::size_t(n) * d;

  std::vector<std::uint16_t> w(hw::kHeaderWords + std::size_t(n) * d + rest, 0);
  w[hw::kFirstDescriptor] = hw::kHeaderWords;
  w[hw::kDescriptorLength] = std::uint16_t(d);
  w[hw::kFlags] = flags;
  w[hw::kCarried3] = get16(data + 4);
  w[hw::kCarried4] = get16(data + 6);
  w[hw::kCarried4 + 1] = get16(data + 8);
  // Holds the user fields only, although n may include four system descriptors that are copied as
  // well.
  w[hw::kFieldCount] = std::uint16_t(user_fields);
  w[hw::kRecordWords] = get16(data + 12);
  w[hw::kRecordBytes] = get16(data + 14);
  for (int k = hw::kIdentification; k < hw::kIdentification + 12; ++k) w[k] = 0x2020;
  w[hw::kFirstGroupField] = get16(data + 26);
  w[hw::kMemoKind] = get16(data + 28);
  w[hw::kFixedBytes] = get16(data + 30);
  w[hw::kFirstLongField] = get16(data + 32);
  w[hw::kLongFieldCount] = get16(data + 34);
  int levels = data[36] & 0x1F, shift = data[36] >> 5;
  if (levels && shift == 0) shift = 2;
  w[hw::kDirectory] = std::uint16_t(levels | shift << 5 | ((data[37] >> 6) & 1) << 9);
  w[hw::kStructureNumber] = next_structure_number();

  static constexpr int kOrder[8] = {0, 1, 2, 4, 5, 6, 7, 3};
  for (int f = 0; f < n; ++f) {
    const std::uint8_t* sd = desc + std::size_t(f) * d * 2;
    const std::size_t m = hw::kHeaderWords + std::size_t(f) * d;
    for (int k = 0; k < d; ++k) w[m + (k < 8 ? kOrder[k] : k)] = get16(sd + 2 * k);
  }
  const std::uint8_t* lists = desc + std::size_t(n) * d * 2;
  for (std::size_t k = 0; k < rest; ++k) w[hw::kHeaderWords + std::size_t(n) * d + k] = get16(lists + 2 * k);
  // The size is worked out from the words built here, not taken from the block, and split low word
  // first: 70000 bytes become 4464 and 1.
  const std::uint32_t bytes = std::uint32_t(w.size() * 2);
  w[hw::kSizeBytes] = std::uint16_t(bytes);
  w[hw::kSizeBytes + 1] = std::uint16_t(bytes >> 16);
  return Structure(std::move(w));
}

}  // namespace telun::data
