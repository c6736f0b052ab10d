// table_conditions.cpp — a record is tested through a view of it in which every field the
// condition names is a number of the language or a blank-padded text, whatever its type.
#include "data/table_conditions.h"

#include <cstring>

#include "data/field_numbers.h"
#include "data/field_types.h"
#include "data/field_values.h"
#include "data/structure.h"
#include "lang/value/letters.h"
#include "lang/value/number.h"

namespace telun::data {

// The file number of fields read from the record as stored (the others from the view).
constexpr int kStoredRecord = 1;

// Used while the condition is compiled. Each field named gets either a direct place in the stored
// record or a slot at the end of view_, with an entry in used_ that tells matches() how to fill
// it.
class TableCondition::Fields final : public lang::FieldResolver {
 public:
  explicit Fields(TableCondition& c) : c_(c) {}
  std::optional<lang::FieldDescriptor> field(std::string_view name) override {
    const std::string prefix = c_.table_.name + ".";
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
    for (const FieldBinding& b : c_.table_.fields) {
      // Binding names carry the table name in front, so the prefix is cut from both sides before
      // comparing; "items.price" and "price" find the same field.
      const std::string_view field_name = std::string_view(b.variable).substr(prefix.size());
      if (field_name != name) continue;
      // A field named twice shares one slot and is decoded once per record.
      for (const Used& u : c_.used_)
        if (u.field == b.field) return descriptor(u);
      Used u;
      u.field = b.field;
      u.offset = static_cast<std::uint32_t>(c_.view_.size());
      const Field& f = b.descriptor;
      // Such a field needs no slot and no entry in used_, so matches() does no work for it.
      if (const auto direct = stored_integer(f)) return direct;
      u.number = c_.table_.file->kind() == TableKind::dbase ? dbase_number(f) : b.numeric;
      u.descriptor = f;
      // Raw copying needs the whole field inside the record length, since matches() copies without
      // a further check.
      u.raw = !u.number && c_.table_.file->kind() != TableKind::dbase && is_text_type(f.type) &&
              f.byte_offset() + field_bytes(f) <= c_.table_.length();
      // A text slot takes the larger of width and size, because the displayed value can be longer
      // than the stored bytes: width 20 and size 8 give 20. At least one byte is kept.
      u.length = u.number ? static_cast<std::uint32_t>(lang::number_format().size())
                          : std::max<std::uint32_t>(1, std::max<std::uint32_t>(f.width, f.size));
      c_.view_.resize(c_.view_.size() + u.length);
      c_.used_.push_back(u);
      return descriptor(u);
    }
    return std::nullopt;
  }

 private:
  // A signed integer field of an .rda record is read where it is stored.
  std::optional<lang::FieldDescriptor> stored_integer(const Field& f) const {
    const TableKind kind = c_.table_.file->kind();
    // Other types and sizes go through a slot, where they are converted to the language's number
    // or to text.
    if (kind == TableKind::dbase || (f.type != 4 && f.type != 16) || (f.size != 2 && f.size != 4)) return std::nullopt;
    if (std::uint32_t(f.byte_offset() + f.size) > c_.table_.length()) return std::nullopt;
    lang::FieldDescriptor d;
    d.file = kStoredRecord;
    d.offset = std::uint32_t(f.byte_offset());
    d.length = std::uint32_t(f.size);
    d.kind = f.size == 4 ? lang::FieldKind::int32 : lang::FieldKind::int16;
    d.places = f.decimals;
    return d;
  }
  static lang::FieldDescriptor descriptor(const Used& u) {
    lang::FieldDescriptor d;
    d.offset = u.offset;
    d.length = u.length;
    d.kind = u.number ? lang::FieldKind::number : lang::FieldKind::text;
    return d;
  }
  TableCondition& c_;
};

// Holds references and pointers without copying, so it must not outlive the record or the view
// bytes; matches() makes a new one per call.
class TableCondition::View final : public lang::RecordSource {
 public:
  View(const std::vector<std::uint8_t>& bytes, const std::uint8_t* record, std::uint32_t length)
      : bytes_(bytes), record_(record), length_(length) {}
  std::string_view record(int file, bool) override {
    if (file == kStoredRecord) return {reinterpret_cast<const char*>(record_), length_};
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  const std::uint8_t* record_;
  std::uint32_t length_;
};

// Compiling fills used_ and view_ through Fields, and the compiled condition keeps the slot
// offsets. The table is held by reference and must outlive this object.
TableCondition::TableCondition(OpenTable& table, std::string_view text, std::size_t& pos) : table_(table) {
  Fields fields(*this);
  condition_ = lang::compile_record_condition(text, pos, fields);
}

// Refills the slots from the record, then evaluates. The slots belong to the object, so calls on
// one condition must not overlap.
bool TableCondition::matches(const std::uint8_t* record) {
  for (const Used& u : used_) {
    std::uint8_t* at = view_.data() + u.offset;
    if (u.number && table_.file->kind() == TableKind::dbase) {
      const lang::Value v = field_value(table_, u.field, record);
      // A value that is not a number is tested as 0, here and in the branch below.
      lang::encode_bytes(v.is_number() ? v.num : lang::Num::integer(0), at);
    } else if (u.number) {
      const auto n = field_num(u.descriptor, record, table_.length());
      lang::encode_bytes(n ? *n : lang::Num::integer(0), at);
    } else if (u.raw) {
      // Stored text as it stands; trailing blanks and zero bytes read as blanks.
      const std::uint32_t n = std::min(u.length, field_bytes(u.descriptor));
      std::memcpy(at, record + u.descriptor.byte_offset(), n);
      std::memset(at + n, ' ', u.length - n);
      // Works back from the end and stops at the first other byte, so a zero byte inside the text
      // stays: "A", 0, "B", 0 becomes "A", 0, "B", blank.
      for (std::uint32_t i = n; i > 0 && (at[i - 1] == ' ' || at[i - 1] == 0); --i) at[i - 1] = ' ';
    } else {
      const lang::Value v = field_value(table_, u.field, record);
      // Blanks first, then at most u.length bytes of text, so nothing of the previous record
      // remains in the slot.
      std::memset(at, ' ', u.length);
      std::memcpy(at, v.text.data(), std::min<std::size_t>(v.text.size(), u.length));
    }
  }
  View view(view_, record, table_.length());
  return lang::record_matches(condition_, view);
}

}  // namespace telun::data
