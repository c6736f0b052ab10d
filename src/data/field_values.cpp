// field_values.cpp — the stored forms of field values.
#include "data/field_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/field_types.h"
#include "data/record_stamps.h"

namespace telun::data {
namespace {

// Reads and writes the stored forms of field values and turns them into display text. Each access
// first checks that the field lies inside the record, then chooses the stored form by field type.
// Numbers travel as an integer with a count of decimals: setting one rescales it to the field
// before the width check, and display text is built from what the getter returns. The byte width
// computed for a field serves both the bounds check and the bit-field access.
std::int64_t pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

bool in_record(const Field& f, std::uint32_t record_length) {
  return f.position >= 0 && std::uint32_t(f.byte_offset()) + field_bytes(f) <= record_length;
}

// Bytes are little-endian, so the walk starts at the last and most significant one.
std::uint64_t read_unsigned(const std::uint8_t* p, int size) {
  std::uint64_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void write_unsigned(std::uint8_t* p, int size, std::uint64_t v) {
  for (int i = 0; i < size; ++i, v >>= 8) p[i] = std::uint8_t(v);
}

bool integer_size(int size) { return size == 1 || size == 2 || size == 4 || size == 8; }

}  // namespace

std::string scaled_text(Scaled v) {
  if (v.decimals <= 0) return std::to_string(v.value);
  const std::int64_t p = pow10(v.decimals);
  // Adding 1 before negating keeps the lowest 64-bit value from overflowing.
  const std::uint64_t mag = v.value < 0 ? std::uint64_t(-(v.value + 1)) + 1 : std::uint64_t(v.value);
  std::string frac = std::to_string(mag % std::uint64_t(p));
  // Restores leading zeros lost in the remainder: 1205 with 2 decimals leaves 5, which becomes 05
  // and gives 12.05.
  frac.insert(0, std::size_t(v.decimals) - frac.size(), '0');
  // The sign comes from the value, not the whole part, so -5 with 2 decimals reads -0.05.
  std::string out = v.value < 0 ? "-" : "";
  out.append(std::to_string(mag / std::uint64_t(p)));
  out.push_back('.');
  out.append(frac);
  return out;
}

std::uint32_t field_bytes(const Field& f) {
  // Counts from the start of the first byte: 4 bits from bit 6 touch (6 + 4 + 7) / 8 = 2 bytes.
  if (is_bit_field(f.type)) return std::uint32_t((f.format + f.size + 7) / 8);
  switch (f.type) {
    case kDateTime: return 6;
    case kPeriod: case kPeriod15: return 2;
    case kComputed: return 0;
    default: return std::uint32_t(f.size);
  }
}

std::optional<Scaled> get_number(const Field& f, const std::uint8_t* r, std::uint32_t length) {
  if (!in_record(f, length)) return std::nullopt;
  const std::uint8_t* p = r + f.byte_offset();
  switch (f.type) {
    case kUnsignedBits: case kValueList: {
      if (f.size < 1 || f.size > 32) return std::nullopt;
      const std::uint64_t word = read_unsigned(p, int(field_bytes(f)));
      // With format 6 and size 4, the word 0x0240 shifted right by 6 is 9, and the mask 15 leaves
      // 9.
      return Scaled{std::int64_t((word >> f.format) & ((std::uint64_t(1) << f.size) - 1)), 0};
    }
    case kNumber: case kNumber16: case kUnsignedNumber: {
      if (!integer_size(f.size)) return std::nullopt;
      std::uint64_t u = read_unsigned(p, f.size);
      // Extends the sign of short signed values: two bytes 0xFFFE become -2. Eight-byte values
      // need none, and shifting by 64 would be undefined.
      if (f.type != kUnsignedNumber && f.size < 8 && (u >> (8 * f.size - 1)) & 1) u |= ~std::uint64_t(0) << (8 * f.size);
      return Scaled{std::int64_t(u), f.decimals};
    }
    case kFloat: {
      double d;
      if (f.size == 8) std::memcpy(&d, p, 8);
      else if (f.size == 4) { float x; std::memcpy(&x, p, 4); d = x; }
      else return std::nullopt;
      // Close to 2 to the 53rd, up to which a double holds each integer exactly.
      if (!std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
      return Scaled{std::llround(d * double(pow10(f.decimals))), f.decimals};
    }
    case kDate: case kDate14:
      if (f.size != 4) return std::nullopt;
      return Scaled{std::int32_t(get32(p)), 0};
    case kPeriod: case kPeriod15:
      return Scaled{get16(p) >> 4, 0};
    default: return std::nullopt;
  }
}

bool set_number(const Field& f, std::uint8_t* r, std::uint32_t length, Scaled v) {
  if (!in_record(f, length)) return false;
  std::uint8_t* p = r + f.byte_offset();
  // Types outside this list hold whole units, so decimals in the given value are rounded off.
  const int want = (f.type == kNumber || f.type == kNumber16 || f.type == kUnsignedNumber || f.type == kFloat) ? f.decimals : 0;
  std::int64_t x = v.value;
  if (v.decimals > want) {
    const std::int64_t d = pow10(v.decimals - want);
    // Going from 2 decimals to 1, 12345 becomes 12350 / 10 = 1235, and -12345 becomes -1235.
    x = (x >= 0 ? x + d / 2 : x - d / 2) / d;  // round half away from zero
  } else if (v.decimals < want) {
    const std::int64_t m = pow10(want - v.decimals);
    // Tested by division, before the multiplication could overflow.
    if (x > INT64_MAX / m || x < INT64_MIN / m) return false;
    x *= m;
  }
  switch (f.type) {
    case kUnsignedBits: case kValueList: {
      // Bits left after the shift mean the value is too wide for the field.
      if (f.size < 1 || f.size > 32 || x < 0 || std::uint64_t(x) >> f.size) return false;
      const int bytes = int(field_bytes(f));
      const std::uint64_t mask = ((std::uint64_t(1) << f.size) - 1) << f.format;
      // Neighbouring bit fields may share these bytes, so bits outside the mask are written back
      // as read.
      const std::uint64_t word = (read_unsigned(p, bytes) & ~mask) | (std::uint64_t(x) << f.format);
      write_unsigned(p, bytes, word);
      return true;
    }
    case kNumber: case kNumber16: case kUnsignedNumber: {
      if (!integer_size(f.size)) return false;
      if (f.size < 8) {
        const int bits = 8 * f.size;
        // Two bytes take 0 to 65535 unsigned, or -32768 to 32767 signed.
        if (f.type == kUnsignedNumber ? (x < 0 || (x >> bits) != 0)
                                      : (x < -(std::int64_t(1) << (bits - 1)) || x >= (std::int64_t(1) << (bits - 1))))
          return false;
      } else if (f.type == kUnsignedNumber && x < 0) {
        return false;
      }
      write_unsigned(p, f.size, std::uint64_t(x));
      return true;
    }
    case kFloat: {
      const double d = double(x) / double(pow10(want));
      if (f.size == 8) std::memcpy(p, &d, 8);
      else if (f.size == 4) { const float y = float(d); std::memcpy(p, &y, 4); }
      else return false;
      return true;
    }
    case kDate: case kDate14:
      if (f.size != 4 || x < INT32_MIN || x > INT32_MAX) return false;
      put32(p, std::uint32_t(x));
      return true;
    case kPeriod: case kPeriod15:
      if (x < 0 || x > 0xFFF) return false;
      // The low four bits are not part of the month number and keep their content.
      put16(p, std::uint32_t((get16(p) & 0xF) | (x << 4)));
      return true;
    default: return false;
  }
}

std::string field_text(const Field& f, const std::uint8_t* r, std::uint32_t length) {
  if (!in_record(f, length)) return {};
  const std::uint8_t* p = r + f.byte_offset();
  if (f.type == kDateTime) {
    const DateTime t = decode_datetime(p);
    // Six zero bytes mean no date, so the text is empty.
    if (get16(p) == 0 && get16(p + 2) == 0 && get16(p + 4) == 0) return {};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d.%d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
    return buf;
  }
  if (f.type == kDate || f.type == kDate14) {
    const auto v = get_number(f, r, length);
    if (!v || v->value == 0) return {};
    const std::int64_t d = v->value;
    char buf[32];
    // Each month counts 31 days and a year 372: day number 72230 is 194 years and 62 days, which
    // gives 1.3.2024.
    std::snprintf(buf, sizeof buf, "%d.%d.%04d", int(d % 372 % 31 + 1), int(d % 372 / 31 + 1), int(d / 372 + 1830));
    return buf;
  }
  if (f.type == kPeriod || f.type == kPeriod15) {
    const auto v = get_number(f, r, length);
    char buf[24];
    // The getter fails for this type just when the field is outside the record, which was ruled
    // out above. Month number 2210 is 184 years and 2 months, shown as 03/2024.
    std::snprintf(buf, sizeof buf, "%02d/%04d", int(v->value % 12 + 1), int(v->value / 12 + 1840));
    return buf;
  }
  if (const auto v = get_number(f, r, length)) return scaled_text(*v);
  std::string text(reinterpret_cast<const char*>(p), field_bytes(f));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

bool set_text(const Field& f, std::uint8_t* r, std::uint32_t length, const std::string& text) {
  if (!is_text_type(f.type) || !in_record(f, length)) return false;
  std::uint8_t* p = r + f.byte_offset();
  // Longer text is cut by bytes, and the rest of the field is filled with spaces so no old content
  // remains.
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(f.size));
  std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', std::size_t(f.size) - n);
  return true;
}

}  // namespace telun::data
