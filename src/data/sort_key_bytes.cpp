// sort_key_bytes.cpp — order-preserving key bytes, part by part as compare_records reads them.
#include "data/sort_key_bytes.h"

#include <algorithm>
#include <cstring>

#include "data/collation.h"
#include "data/field_types.h"
#include "data/structure.h"

namespace telun::data {
namespace {

// Turns a record's key into a byte string whose plain byte order is the key order.
// append_key_bytes walks the key parts, append_part picks an encoding by field type, and the bytes
// of a descending part are then inverted. Field reads go through record_bytes_at and
// record_word_at, which tolerate positions past the record's end. The record comparison in
// sort_keys.cpp shares these readers and encodings, so a change here affects searches as well as
// sorts.
std::string_view bytes_at(const std::uint8_t* record, std::size_t record_length, std::size_t at, std::size_t n) {
  return record_bytes_at(record, record_length, at, n);
}

std::uint16_t word_at(const std::uint8_t* record, std::size_t record_length, std::size_t position) {
  return record_word_at(record, record_length, position);
}

// Big-endian with the sign bit flipped: unsigned byte order is signed numeric order.
void put_signed(std::string& out, std::int64_t v, int bytes) {
  // For one byte, -1, 0 and 1 become 0x7F, 0x80 and 0x81.
  const std::uint64_t u = static_cast<std::uint64_t>(v) ^ (std::uint64_t(1) << (bytes * 8 - 1));
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(u >> (i * 8)));
}

void put_unsigned(std::string& out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (i * 8)));
}

std::int64_t signed_at(const std::uint8_t* record, std::size_t record_length, std::size_t at, int bytes) {
  const std::string_view b = bytes_at(record, record_length, at, std::size_t(bytes));
  // Starting from zero keeps the missing high bytes defined when the record ends inside the field.
  std::uint64_t u = 0;
  std::memcpy(&u, b.data(), b.size());
  if (bytes < 8) {
    const std::uint64_t sign = std::uint64_t(1) << (bytes * 8 - 1);
    u &= (sign << 1) - 1;
    // Extends the sign: the 16-bit value 0xFFFE becomes 0x7FFE after the xor, and subtracting
    // 0x8000 gives -2.
    u = (u ^ sign) - sign;
  }
  return static_cast<std::int64_t>(u);
}

std::uint64_t unsigned_at(const std::uint8_t* record, std::size_t record_length, std::size_t at, int bytes) {
  const std::string_view b = bytes_at(record, record_length, at, std::size_t(bytes));
  std::uint64_t u = 0;
  std::memcpy(&u, b.data(), b.size());
  return u;
}

void append_part(const std::uint8_t* r, std::size_t length, const KeyPart& p, std::string& out) {
  // Positions count 16-bit words, while the readers take byte offsets.
  const std::size_t at = static_cast<std::size_t>(p.position) * 2;
  switch (p.type()) {
    case kUnsignedBits:
    case kValueList: {
      // The offset counts from the top bit: offset 3 and length 5 give shift 8, which selects bits
      // 12 to 8.
      const int bits = std::clamp<int>(p.length, 0, 16), shift = 16 - p.offset - bits;
      // A part without bits, or one reaching below the word, adds nothing, just as compare_part
      // treats it as equal.
      if (bits == 0 || shift < 0) return;
      put_unsigned(out, (word_at(r, length, p.position) >> shift) & ((1u << bits) - 1), 2);
      return;
    }
    case kText:
    case kGroupText: {
      const std::string_view t = bytes_at(r, length, at + p.offset, p.length);
      if (p.mode() == kModeWide) {
        // Every byte of a comparison form is above 0: the 0 ends it, so a form that is a
        // prefix of another sorts first as it does in a string comparison.
        out += czech_comparison_form(t);
        out.push_back('\0');
      } else if (p.mode() == kModeDate) {
        // Written as signed so that the -1 of a blank date sorts before every real one.
        put_signed(out, date_text_value(t), 8);
      } else {
        out += t;
        out.push_back('\0');
      }
      return;
    }
    case kPeriod:
    case kPeriod15: {
      // The value is 12 bits wide. Offset 0 shifts right by 4, offset 4 not at all, and larger
      // offsets shift left with zeros filling the low end.
      const int shift = 4 - p.offset;
      unsigned v = word_at(r, length, p.position);
      v = (shift >= 0 ? v >> shift : v << -shift) & 0xFFF;
      // Length 1 keeps just the remainder by 12, so 27 sorts as 3.
      put_unsigned(out, p.length == 1 ? v % 12 : v, 2);
      return;
    }
    case kNumber:
    case kNumber16:
      put_signed(out, signed_at(r, length, at, number_key_bytes(p)), 8);
      return;
    case kUnsignedNumber:
      put_unsigned(out, unsigned_at(r, length, at, number_key_bytes(p)), 8);
      return;
    case kDate:
    case kDate14:
      put_signed(out, signed_at(r, length, at, 4), 8);
      return;
    case kFloat: {
      double d = 0;
      if (p.length == 4) {
        float f = 0;
        const std::string_view b = bytes_at(r, length, at, 4);
        std::memcpy(&f, b.data(), b.size());
        d = f;
      } else {
        const std::string_view b = bytes_at(r, length, at, 8);
        std::memcpy(&d, b.data(), b.size());
      }
      if (d == 0) d = 0;  // -0 and 0 are one value
      std::uint64_t u = 0;
      std::memcpy(&u, &d, 8);
      // Negative doubles are inverted whole because their magnitude bits grow as the value falls;
      // the others get the top bit set to land above them. The leading bytes of -2, -1 and 1
      // become 3F FF, 40 0F and BF F0.
      u = (u >> 63) ? ~u : u | (std::uint64_t(1) << 63);
      put_unsigned(out, u, 8);
      return;
    }
    case kDateTime:
      // Year, then month to hour, then minute to tenth: most significant word first, so byte order
      // is time order.
      for (int w = 0; w < 3; ++w) put_unsigned(out, word_at(r, length, p.position + std::size_t(w)), 2);
      return;
    default: {
      out += bytes_at(r, length, at + p.offset, p.length ? p.length : 2);
      out.push_back('\0');
      return;
    }
  }
}

}  // namespace

std::int64_t date_text_value(std::string_view t) {
  if (t.empty() || t[0] == ' ') return -1;
  std::int64_t y = 0, m = 0, d = 0;
  for (std::size_t i = 0; i < 8 && i < t.size(); ++i) {
    // A character that is not a digit counts as 0, and a short text leaves the remaining parts at
    // 0. "20240315" gives (2024 * 12 + 3) * 31 + 15 = 753036.
    const int digit = t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : 0;
    if (i < 4) y = y * 10 + digit;
    else if (i < 6) m = m * 10 + digit;
    else d = d * 10 + digit;
  }
  return (y * 12 + m) * 31 + d;
}

std::string_view record_bytes_at(const std::uint8_t* record, std::size_t record_length, std::size_t at,
                                 std::size_t n) {
  if (at >= record_length) return {};
  // The cut is taken from the remaining length, so a large n cannot overflow the sum.
  return std::string_view(reinterpret_cast<const char*>(record) + at, std::min(n, record_length - at));
}

std::uint16_t record_word_at(const std::uint8_t* record, std::size_t record_length, std::size_t position) {
  const std::size_t at = position * 2;
  // Both bytes must lie inside the record; a lone last byte reads as 0.
  return at + 1 < record_length ? get16(record + at) : 0;
}

void append_key_bytes(const std::uint8_t* record, std::size_t record_length, const SortKey& key, std::string& out) {
  for (const KeyPart& p : key) {
    // Marks where this part begins, so inversion leaves earlier parts and whatever the caller
    // already had in out untouched.
    const std::size_t from = out.size();
    append_part(record, record_length, p, out);
    if (p.descending())
      for (std::size_t i = from; i < out.size(); ++i) out[i] = static_cast<char>(~static_cast<unsigned char>(out[i]));
  }
}

}  // namespace telun::data
