// record_stamps.h — what a record write stamps: the system fields and the 6-byte date and time.
#pragma once

#include <cstdint>

#include "data/structure.h"

namespace telun::data {

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, tenth = 0;
};

void encode_datetime(const DateTime& t, std::uint8_t* out6);
DateTime decode_datetime(const std::uint8_t* in6);
DateTime local_now();

// New records get "#cv" = identifier, "#dv" = now and "#dz" zero; rewritten ones "#dz" = now.
// "#au" is cleared and takes up to 6 characters of the author. A type 19 first field is cleared.
void stamp_system_fields(const Structure& s, std::uint8_t* record, std::uint32_t record_length, bool is_new,
                         std::uint32_t identifier);

}  // namespace telun::data
