// record_checksum.h — the checksum word of a record: 12345 plus the sum of the words before it.
#pragma once

#include <cstdint>

namespace telun::data {

inline constexpr std::uint16_t kChecksumSeed = 12345;

// Checksum of the words 0..word-1 of a record (the checksum itself lies at `word`).
std::uint16_t record_checksum(const std::uint8_t* record, int word);
// Stores it into the record; returns it.
std::uint16_t stamp_checksum(std::uint8_t* record, int word);
bool checksum_holds(const std::uint8_t* record, int word);

}  // namespace telun::data
