// structure.h — a table structure in its memory form: 16-bit words holding a 128-word
// header, one descriptor per field (system fields last), then value lists and computed items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telun::data {

// Header words of the memory form.
namespace hw {
inline constexpr int kFirstDescriptor = 0;   // = 128
inline constexpr int kDescriptorLength = 1;  // D = 8 + name words
inline constexpr int kFlags = 2;
inline constexpr int kCarried3 = 3;
inline constexpr int kCarried4 = 4;          // 4..5
inline constexpr int kFieldCount = 6;
inline constexpr int kRecordWords = 8;       // 8..9
inline constexpr int kRecordBytes = 10;      // 10..11
inline constexpr int kSizeBytes = 12;        // 12..13
inline constexpr int kIdentification = 14;   // 14..25
inline constexpr int kFirstGroupField = 26;
inline constexpr int kMemoKind = 27;
inline constexpr int kFixedBytes = 28;       // 28..29
inline constexpr int kFirstLongField = 30;
inline constexpr int kLongFieldCount = 31;
inline constexpr int kDirectory = 32;
inline constexpr int kStructureNumber = 33;
inline constexpr int kHeaderWords = 128;
}  // namespace hw

// Structure flags (header word 2).
namespace sf {
inline constexpr std::uint16_t kMemoryImage = 1 << 0;
inline constexpr std::uint16_t kSystemFieldsTilde = 1 << 2;
inline constexpr std::uint16_t kIndexedNames = 1 << 6;
inline constexpr std::uint16_t kSystemFieldsPlus = 1 << 7;
inline constexpr std::uint16_t kExtensionTable = 1 << 8;
inline constexpr std::uint16_t kDbase = 1 << 9;
inline constexpr std::uint16_t kForeign = 1 << 10;
}  // namespace sf

// One field descriptor, decoded.
struct Field {
  std::string name;      // trailing spaces removed
  int type = 0;
  int subtype = 0;
  int format = 0;        // 5-bit format value (word 0 bits 11..15)
  int position = 0;      // 0-based word index in the record
  int size = 0;          // bytes, or bits for bit-field types
  int decimals = 0;
  int layout = 32;       // 13: new line after the field in the default form
  std::uint32_t aux = 0;
  int suffix = 32;
  int width = 0;
  int index = -1;        // bracketed name index (indexed-name structures), -1 without
  int byte_offset() const { return position * 2; }
};

class Structure {
 public:
  Structure() = default;
  explicit Structure(std::vector<std::uint16_t> words) : words_(std::move(words)) {}

  const std::vector<std::uint16_t>& words() const { return words_; }
  std::vector<std::uint16_t>& words() { return words_; }
  bool empty() const { return words_.size() < hw::kHeaderWords; }

  std::uint16_t word(std::size_t i) const { return i < words_.size() ? words_[i] : 0; }
  std::uint32_t dword(std::size_t i) const { return word(i) | (std::uint32_t(word(i + 1)) << 16); }
  void set_word(std::size_t i, std::uint16_t v);
  void set_dword(std::size_t i, std::uint32_t v);

  std::uint16_t flags() const { return word(hw::kFlags); }
  int descriptor_length() const { return word(hw::kDescriptorLength); }
  int name_words() const;  // without the index word
  int user_field_count() const { return word(hw::kFieldCount); }
  bool has_system_fields() const;
  int field_count() const { return user_field_count() + (has_system_fields() ? 4 : 0); }
  std::uint32_t record_words() const { return dword(hw::kRecordWords); }
  std::uint32_t record_bytes() const { return dword(hw::kRecordBytes); }
  std::uint32_t fixed_bytes() const { return dword(hw::kFixedBytes); }
  int directory_levels() const { return word(hw::kDirectory) & 0x1F; }
  int directory_shift() const;  // 2 or 3
  int code_page() const { return flags() >> 12; }

  std::size_t descriptor_offset(int field) const {
    return hw::kHeaderWords + std::size_t(field) * descriptor_length();
  }
  Field field(int i) const;
  // Index of the field with this name (compared ignoring trailing spaces), or -1.
  int find_field(std::string_view name) const;
  // Value list of a type 9 field: (code, text) pairs.
  std::vector<std::pair<int, std::string>> value_list(int field) const;
  // Expression text of a type 6 field.
  std::string computed_text(int field) const;

  // The 16-bit word of the record that holds its checksum (the last word of the fixed part).
  int checksum_word() const;
  // Whether records carry a checksum in that word.
  bool has_record_checksum() const;

 private:
  std::vector<std::uint16_t> words_;
};

// Reads and writes of little-endian integers in byte buffers.
inline std::uint16_t get16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t get32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t get64(const std::uint8_t* p) { return get32(p) | (std::uint64_t(get32(p + 4)) << 32); }
inline void put16(std::uint8_t* p, std::uint32_t v) { p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); }
inline void put32(std::uint8_t* p, std::uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }
inline void put64(std::uint8_t* p, std::uint64_t v) { put32(p, std::uint32_t(v)); put32(p + 4, std::uint32_t(v >> 32)); }

}  // namespace telun::data
