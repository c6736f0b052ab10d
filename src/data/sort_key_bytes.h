// sort_key_bytes.h — a record's key as bytes that compare with memcmp exactly as
// compare_records() compares the records: the form bulk sorts order by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/sort_keys.h"

namespace telun::data {

// Appends the key bytes of `record` to `out`. For two records a and b, memcmp-order of their
// key bytes (a shorter one that is a prefix of the other comes first) is the sign of
// compare_records(a, b).
// The bytes of a record from `at`, cut to what the record holds; the 16-bit word at a word
// position (0 past the record).
std::string_view record_bytes_at(const std::uint8_t* record, std::size_t record_length, std::size_t at,
                                 std::size_t n);
std::uint16_t record_word_at(const std::uint8_t* record, std::size_t record_length, std::size_t position);

// The order value of a text of comparison mode 3: its first eight characters as YYYYMMDD,
// ((year * 12 + month) * 31 + day); a text that starts with a blank is the smallest (-1).
std::int64_t date_text_value(std::string_view text);

void append_key_bytes(const std::uint8_t* record, std::size_t record_length, const SortKey& key, std::string& out);

}  // namespace telun::data
