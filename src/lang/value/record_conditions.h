// record_conditions.h — record conditions: a condition text over table fields compiled
// into a term list, and its evaluation against records.
//
// The table model is reached through two small interfaces: a FieldResolver that names
// fields, and a RecordSource that hands out the bytes of the current records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/value/conditions.h"
#include "lang/value/number.h"

namespace telun::lang {

// How a field's bytes are read for comparison.
enum class FieldKind : std::uint8_t {
  text = 1,        // internal 8-bit text, blank padded
  number_text = 2, // digits as text (compared numerically)
  number = 3,      // a stored number of number_format().size() bytes
  int32 = 4,       // little-endian signed 32-bit
  int16 = 5,       // little-endian signed 16-bit
  real = 6,        // little-endian IEEE double
};

struct FieldDescriptor {
  int file = 0;            // file number of the table
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  FieldKind kind = FieldKind::text;
  int places = 0;          // decimal places of numeric fields held as integers or text
  bool extended = false;   // the field lies in the record's extended part
};

class FieldResolver {
 public:
  virtual ~FieldResolver() = default;
  // The field of a (folded) name, or nullopt: the compiler then raises error 100 with the name.
  virtual std::optional<FieldDescriptor> field(std::string_view name) = 0;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The current record of a file (or its extended part).
  virtual std::string_view record(int file, bool extended) = 0;
};

// Term flags (the high bits of a term's first word; the low byte is its FieldKind).
inline constexpr std::uint16_t kTermOpen = 0x1000;
inline constexpr std::uint16_t kTermClose = 0x2000;
inline constexpr std::uint16_t kTermOr = 0x0200;
inline constexpr std::uint16_t kTermExtended = 0x0800;
inline constexpr std::uint16_t kTermNot = 0x0100;

struct TermValue {
  std::string text;          // text values (criterion already applied: see exact/anywhere)
  std::string high;          // upper bound of a range (empty text and !ranged otherwise)
  Num num, num_high;
  bool ranged = false;
};

struct Term {
  std::uint16_t word = 0;    // kind | flags
  int closes = 0;            // number of groups closed after this term
  FieldDescriptor field;
  Compare op = Compare::eq;
  bool exact = false;        // `+`: letters compare exactly, not folded
  bool anywhere = false;     // `-`: found anywhere in the field, trailing blanks dropped
  std::vector<TermValue> values;
};

struct RecordCondition {
  std::vector<Term> terms;
};

// Compiles the text inside the parentheses of .se( / .if( (pos after the `(`; left after the
// closing `)`). Errors: 121 unbalanced, 63 bad operator, 100 unknown field.
RecordCondition compile_record_condition(std::string_view text, std::size_t& pos, FieldResolver& fields);

// Bytes the compiled term list takes in a work area: per term its header words and its
// values (numbers in the stored number form, texts with a length byte).
std::size_t compiled_size(const RecordCondition& condition);

// Whether the records satisfy the condition; writes its steps to the trace hook when tracing.
bool record_matches(const RecordCondition& condition, RecordSource& records);

}  // namespace telun::lang
