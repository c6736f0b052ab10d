// scramble.h — the keyed, position-dependent byte substitution of scrambled tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telun::data {

class Scrambler {
 public:
  Scrambler() = default;
  // key: the table key (configured or built-in); salt: the table's own 16-bit value.
  Scrambler(std::uint16_t key, std::uint16_t salt) : active_(true), key_(std::uint16_t(key + salt)) {}
  bool active() const { return active_; }
  // `position` is the offset of data[0] from the table base.
  void scramble(std::uint8_t* data, std::size_t length, std::int64_t position) const;
  void unscramble(std::uint8_t* data, std::size_t length, std::int64_t position) const;

 private:
  bool active_ = false;
  std::uint16_t key_ = 0;
};

}  // namespace telun::data
