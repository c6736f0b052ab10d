// record_checksum.cpp — record checksum arithmetic.
#include "data/record_checksum.h"

#include "data/structure.h"

namespace telun::data {

// Adds the 16-bit words before the checksum word to the seed and keeps the low 16 bits, so
// stamping must follow the last change to them; words 1 and 2 give 12348.
std::uint16_t record_checksum(const std::uint8_t* record, int word) {
  std::uint32_t sum = kChecksumSeed;
  for (int i = 0; i < word; ++i) sum += get16(record + 2 * i);
  return std::uint16_t(sum);
}

std::uint16_t stamp_checksum(std::uint8_t* record, int word) {
  const std::uint16_t c = record_checksum(record, word);
  put16(record + 2 * word, c);
  return c;
}

bool checksum_holds(const std::uint8_t* record, int word) {
  return get16(record + 2 * word) == record_checksum(record, word);
}

}  // namespace telun::data
