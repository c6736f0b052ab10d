// sort_key_bytes.h — a record's key as bytes that compare with memcmp exactly as
// compare_records() compares the records: the form bulk sorts order by.
#pragma once

#include <cstdint>
#include <string>

#include "data/sort_keys.h"

namespace telun::data {

// Appends the key bytes of `record` to `out`. For two records a and b, memcmp-order of their
// key bytes (a shorter one that is a prefix of the other comes first) is the sign of
// compare_records(a, b).
void append_key_bytes(const std::uint8_t* record, std::size_t record_length, const SortKey& key, std::string& out);

}  // namespace telun::data
