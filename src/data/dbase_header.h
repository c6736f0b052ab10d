// dbase_header.h — the header and field descriptors of a ".dbf" file, the TELUN structure
// they stand for, and the header a structure gets when a ".dbf" is created from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/structure.h"

namespace telun::data {

struct DbfField {
  std::string name;        // as stored (up to 11 characters)
  char letter = 'C';
  int length = 0;
  int decimals = 0;
  std::uint32_t offset = 0;  // in the record (the deletion byte is byte 0)
};

struct DbfHeader {
  std::uint8_t version = 0x03;
  int year = 0, month = 1, day = 1;  // the year byte as stored: years since 1900
  std::uint32_t record_count = 0;
  std::uint16_t header_length = 0;
  std::uint16_t record_length = 0;
  std::uint8_t language_driver = 0;
  std::vector<DbfField> fields;
};

inline constexpr std::size_t kDbfPrefixBytes = 32;

// Decodes a header from its first bytes (at least header_length of them, or the whole file
// when shorter). False when the descriptors pass the header length or the fields the record.
bool decode_dbf_header(const std::uint8_t* bytes, std::size_t size, DbfHeader& out);
// The prefix, descriptors and terminator: header_length bytes.
std::vector<std::uint8_t> encode_dbf_header(const DbfHeader& h);
// The 8 leading bytes that change as records are added: version, date, record count.
void encode_dbf_count(const DbfHeader& h, std::uint8_t out[8]);

// Memo kind (0 none; 1 dBase III, 2 dBase IV, 4 and 5 FoxPro) and how the file information
// shows the version ("DBASE III", "FOX BASE 2.5", "Neznamy").
int dbf_memo_kind(const DbfHeader& h);
std::string dbf_kind_text(std::uint8_t version);
// Code page of the table's texts from the language driver byte (0 when it names none of ours).
int dbf_code_page(std::uint8_t language_driver);

// The structure of a ".dbf": text fields by letter, memo fields, and the "vm" deletion byte.
// Field positions are byte offsets: word position, with bit 0 of the format value for odd ones.
Structure dbf_structure(const DbfHeader& h, int screen_width = 80);
std::uint32_t dbf_field_offset(const Field& f);

// The header of a new ".dbf" for a structure; false (error 111) when no field can be stored.
bool dbf_header_for(const Structure& s, bool numeric_as_text, DbfHeader& out);

}  // namespace telun::data
