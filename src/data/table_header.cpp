// table_header.cpp — byte layout of the table header.
#include "data/table_header.h"

#include "data/structure.h"

namespace telun::data {

// Converts the table header between its struct and its bytes in the file, one fixed offset per
// field, and tests whether decoded bytes can be a header at all. Decoding accepts anything, so
// is_table_header() has to be asked before the fields are relied on. Both directions must change
// together when a field moves.
std::array<std::uint8_t, kHeaderBytes> encode_header(const TableHeader& h) {
  // Zeroed first, because 0x5A to 0x65 belong to no field and would otherwise carry stray bytes
  // into the file.
  std::array<std::uint8_t, kHeaderBytes> b{};
  std::uint8_t* p = b.data();
  put32(p + 0x00, h.marker);
  put32(p + 0x04, h.data_start);
  put16(p + 0x08, h.record_length);
  put32(p + 0x0A, h.structure_offset);
  // The size is split: 0x012345 puts 0x2345 here and 0x01 at 0x49.
  put16(p + 0x0E, h.structure_size & 0xFFFF);
  put32(p + 0x10, h.record_count);
  put32(p + 0x14, h.current_record);
  put32(p + 0x18, h.past_trailer);
  put32(p + 0x1C, h.reserved_1c);
  put32(p + 0x20, h.reserved_20);
  put16(p + 0x24, h.directory_levels);
  put16(p + 0x26, h.fixed_last_word);
  put16(p + 0x28, h.table_checksum);
  put32(p + 0x2A, h.structure_end);
  put16(p + 0x2E, h.key_parts);
  put16(p + 0x30, h.flags);
  put32(p + 0x32, h.sorted_prefix);
  put32(p + 0x36, h.created);
  put32(p + 0x3A, h.written);
  put32(p + 0x3E, h.creation_tick);
  put16(p + 0x42, h.salt);
  put32(p + 0x44, h.last_identifier);
  p[0x48] = h.entry_shift;
  p[0x49] = std::uint8_t(h.structure_size >> 16);
  put16(p + 0x4A, h.change_map_counters);
  put16(p + 0x4C, h.change_map_granularity);
  put32(p + 0x4E, h.change_map_offset);
  // Three single bytes, since a put32 here would run into the write counter at 0x55.
  p[0x52] = std::uint8_t(h.greatest_length);
  p[0x53] = std::uint8_t(h.greatest_length >> 8);
  p[0x54] = std::uint8_t(h.greatest_length >> 16);
  p[0x55] = h.write_counter;
  put32(p + 0x56, h.reserved_56);
  p[0x66] = h.reserved_66;
  p[0x67] = h.reserved_67;
  return b;
}

TableHeader decode_header(const std::uint8_t* p) {
  TableHeader h;
  h.marker = get32(p + 0x00);
  h.data_start = get32(p + 0x04);
  h.record_length = get16(p + 0x08);
  h.structure_offset = get32(p + 0x0A);
  h.structure_size = get16(p + 0x0E) | (std::uint32_t(p[0x49]) << 16);
  h.record_count = get32(p + 0x10);
  h.current_record = get32(p + 0x14);
  h.past_trailer = get32(p + 0x18);
  h.reserved_1c = get32(p + 0x1C);
  h.reserved_20 = get32(p + 0x20);
  h.directory_levels = get16(p + 0x24);
  h.fixed_last_word = get16(p + 0x26);
  h.table_checksum = get16(p + 0x28);
  h.structure_end = get32(p + 0x2A);
  h.key_parts = get16(p + 0x2E);
  h.flags = get16(p + 0x30);
  h.sorted_prefix = get32(p + 0x32);
  h.created = get32(p + 0x36);
  h.written = get32(p + 0x3A);
  h.creation_tick = get32(p + 0x3E);
  h.salt = get16(p + 0x42);
  h.last_identifier = get32(p + 0x44);
  h.entry_shift = p[0x48];
  h.change_map_counters = get16(p + 0x4A);
  h.change_map_granularity = get16(p + 0x4C);
  h.change_map_offset = get32(p + 0x4E);
  // The greatest length is 24 bits; the byte above it is the write counter, not part of it.
  h.greatest_length = p[0x52] | (p[0x53] << 8) | (std::uint32_t(p[0x54]) << 16);
  h.write_counter = p[0x55];
  h.reserved_56 = get32(p + 0x56);
  return h;
}

// The marker alone is not enough: a file of records that begins with 0xFF bytes has it too. With
// all bytes 0xFF the directory levels come out as 65535 and the test fails.
bool is_table_header(const TableHeader& h) {
  return h.marker == kHeaderMarker && h.directory_levels < 10 && h.entry_shift < 4;
}

}  // namespace telun::data
