// record_stamps.cpp — system field stamping and the date-and-time field form.
#include "data/record_stamps.h"

#include <cstring>
#include <string>

#include "data/field_types.h"
#include "data/table_settings.h"
#include "platform/os/clock.h"

namespace telun::data {

// Converts between broken-down times and a 6-byte form of three 16-bit words, and writes system
// fields into a record buffer before it is stored. stamp_system_fields takes the time from
// local_now, packs it once with encode_datetime and places it through field_bytes, which guards
// the record's bounds. decode_datetime reverses the packing.
void encode_datetime(const DateTime& t, std::uint8_t* out) {
  put16(out, std::uint32_t(t.year));
  // Months count as 31 days of 24 hours, so 15 March at 14h gives 2 * 744 + 14 * 24 + 14 = 1838;
  // the largest value, 8927, fits the word.
  put16(out + 2, std::uint32_t((t.month - 1) * 744 + (t.day - 1) * 24 + t.hour));
  put16(out + 4, std::uint32_t(t.minute * 600 + t.second * 10 + t.tenth));
}

DateTime decode_datetime(const std::uint8_t* in) {
  DateTime t;
  t.year = get16(in);
  const int mdh = get16(in + 2), mst = get16(in + 4);
  t.month = mdh / 744 + 1;
  t.day = mdh % 744 / 24 + 1;
  t.hour = mdh % 24;
  t.minute = mst / 600;
  t.second = mst % 600 / 10;
  t.tenth = mst % 10;
  return t;
}

DateTime local_now() {
  const std::int64_t ms = os::wall_clock_ms();
  const std::tm tm = os::local_time(std::time_t(ms / 1000));
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms % 1000 / 100)};
}

static std::uint8_t* field_bytes(const Structure& s, int field, std::uint8_t* record, std::uint32_t length,
                                 std::uint32_t size) {
  const Field f = s.field(field);
  // A null result makes the caller skip a field that has no position or would run past the record.
  if (f.position < 0 || std::uint32_t(f.byte_offset()) + size > length) return nullptr;
  return record + f.byte_offset();
}

void stamp_system_fields(const Structure& s, std::uint8_t* record, std::uint32_t length, bool is_new,
                         std::uint32_t identifier) {
  if (!s.has_system_fields()) return;
  const int first = s.user_field_count();
  // Without user fields, field 0 would already be a system field, hence the test on first.
  if (first > 0 && s.field(0).type == kType19)
    if (std::uint8_t* p = field_bytes(s, 0, record, length, 6)) std::memset(p, 0, 6);
  std::uint8_t now[6];
  encode_datetime(local_now(), now);
  // A rewrite leaves the identifier and the creation time as they are.
  if (is_new) {
    if (std::uint8_t* p = field_bytes(s, first, record, length, 4)) put32(p, identifier);
    if (std::uint8_t* p = field_bytes(s, first + 1, record, length, 6)) std::memcpy(p, now, 6);
    if (std::uint8_t* p = field_bytes(s, first + 2, record, length, 6)) std::memset(p, 0, 6);
  } else if (std::uint8_t* p = field_bytes(s, first + 2, record, length, 6)) {
    std::memcpy(p, now, 6);
  }
  if (std::uint8_t* p = field_bytes(s, first + 3, record, length, 6)) {
    // Clearing first leaves zeros behind a short author name, or a blank field when no author
    // callback is set.
    std::memset(p, 0, 6);
    const auto& author = settings().author;
    if (author) {
      const std::string a = author();
      std::memcpy(p, a.data(), std::min<std::size_t>(a.size(), 6));
    }
  }
}

}  // namespace telun::data
