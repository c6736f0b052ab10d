// stored_structure.h — the stored form of a structure (inside ".rda" files and ".xdf" files):
// a 38-byte header, the descriptors with word 3 moved, then the lists and computed items.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/structure.h"

namespace telun::data {

inline constexpr std::size_t kStoredHeaderBytes = 38;

// The stored bytes; `for_create` writes the name area as spaces. A memory-image structure
// is written byte for byte.
std::vector<std::uint8_t> to_stored(const Structure& s, bool for_create = true);
// The memory form of a stored block, or nothing when the block is not a valid structure.
std::optional<Structure> from_stored(const std::uint8_t* data, std::size_t size);

// The running number given to each structure loaded.
std::uint16_t next_structure_number();

}  // namespace telun::data
