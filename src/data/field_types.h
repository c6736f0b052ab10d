// field_types.h — the field type numbers of table structures and what each type means.
#pragma once

#include <string_view>

namespace telun::data {

enum FieldType : int {
  kUnsignedBits = 1,   // unsigned bit field
  kText = 2,
  kPeriod = 3,
  kNumber = 4,
  kUnsignedNumber = 5,
  kComputed = 6,
  kValueList = 9,      // code of an entry of the field's value list
  kDate = 10,
  kRawText = 11,       // text without code page conversion
  kFloat = 12,
  kText13 = 13,
  kDate14 = 14,
  kPeriod15 = 15,
  kNumber16 = 16,      // loaded as type 4
  kDateTime = 18,
  kType19 = 19,
  kGroupText = 21,     // repeated group member
  kLongText = 22,
  kLongBinary = 23,
  kLongBinary24 = 24,
  kMemo = 25,
  kMemoText27 = 27,
};

// "Numerický", "Textový", ... as the grid browser shows it; "" when the type has none.
std::string_view browser_category(int type);
// The dBase field letter for a type and subtype; 0 when the type is not stored in dBase files.
char dbase_letter(int type, int subtype, bool numeric_as_text, int suffix);
// Types whose descriptor keeps a code page in word 0 bits 12..15.
bool has_code_page(int type);
// Bit-field types: storage size counts bits, not bytes.
bool is_bit_field(int type);
bool is_text_type(int type);

}  // namespace telun::data
