// structure_builder.cpp — memory-form layout of descriptors, value lists and computed items.
#include "data/structure_builder.h"

#include "data/field_types.h"

namespace telun::data {

// Turns a StructureDef into the word image that a Structure holds. Header and descriptors have
// fixed places, while value lists and computed blocks are appended behind them as the field loop
// meets them; the aux of such a field is the distance in words from its own descriptor. Names are
// written in place and longer texts grow their vector, both with the first character of a pair in
// the low byte. System fields have to be in the definition before the layout starts, because they
// add descriptors and may widen the names.
void put_name(std::vector<std::uint16_t>& words, std::size_t at, const std::string& name, int name_words) {
  for (int k = 0; k < name_words * 2; ++k) {
    const std::uint8_t c = k < int(name.size()) ? std::uint8_t(name[k]) : ' ';
    std::uint16_t& w = words[at + k / 2];
    w = k % 2 ? std::uint16_t((w & 0xFF) | (c << 8)) : std::uint16_t((w & 0xFF00) | c);
  }
}

// Appends (width + 1) / 2 words, cutting longer text and blank-filling shorter text. "AB" with
// width 3 gives 0x4241 and 0x2020; the last high byte is the fill from the resize.
static void put_text(std::vector<std::uint16_t>& out, const std::string& text, std::size_t width) {
  const std::size_t start = out.size();
  out.resize(start + (width + 1) / 2, 0x2020);
  for (std::size_t k = 0; k < width; ++k) {
    const std::uint8_t c = k < text.size() ? std::uint8_t(text[k]) : ' ';
    std::uint16_t& w = out[start + k / 2];
    w = k % 2 ? std::uint16_t((w & 0xFF) | (c << 8)) : std::uint16_t((w & 0xFF00) | c);
  }
}

// Two head words, then a code word and the padded text per entry: 3 entries of width 5 take 2 + 3
// * (1 + 3) = 14 words.
static std::vector<std::uint16_t> value_list_words(const FieldDef& fd) {
  std::vector<std::uint16_t> out{std::uint16_t(fd.list.size()), std::uint16_t(fd.field.width)};
  for (const auto& [code, text] : fd.list) {
    out.push_back(std::uint16_t(code));
    put_text(out, text, std::size_t(fd.field.width));
  }
  return out;
}

// The text starts at word 20 and word 2 locates the code behind it, so a 7-byte expression puts
// the code at 20 + 4 = 24. Words 1 and 3 count bytes, without the padding of an odd last word.
static std::vector<std::uint16_t> computed_block_words(const FieldDef& fd) {
  const std::size_t text_words = (fd.expression.size() + 1) / 2;
  std::vector<std::uint16_t> out(20, 0);
  out[0] = 20;
  out[1] = std::uint16_t(fd.expression.size());
  out[2] = std::uint16_t(20 + text_words);
  out[3] = std::uint16_t(fd.compiled.size());
  out[4] = std::uint16_t(fd.field.subtype);
  put_text(out, fd.expression, fd.expression.size());
  const std::size_t code_at = out.size();
  out.resize(code_at + (fd.compiled.size() + 1) / 2, 0);
  for (std::size_t k = 0; k < fd.compiled.size(); ++k)
    out[code_at + k / 2] |= std::uint16_t(fd.compiled[k] << (k % 2 ? 8 : 0));
  return out;
}

Structure build_structure(const StructureDef& def) {
  const bool indexed = def.flags & sf::kIndexedNames;
  const int d = 8 + def.name_words + (indexed ? 1 : 0);
  const std::size_t n = def.fields.size();
  // Room for the descriptors is taken first, so lists and blocks land behind the last one. The
  // inserts below can move the vector's storage, which is why descriptors are reached by index.
  std::vector<std::uint16_t> w(hw::kHeaderWords + n * d, 0);
  w[hw::kFirstDescriptor] = hw::kHeaderWords;
  w[hw::kDescriptorLength] = std::uint16_t(d);
  w[hw::kFlags] = def.flags;
  w[hw::kCarried3] = def.carried3;
  w[hw::kCarried4] = std::uint16_t(def.carried4);
  w[hw::kCarried4 + 1] = std::uint16_t(def.carried4 >> 16);
  w[hw::kFieldCount] = std::uint16_t(def.user_fields);
  w[hw::kRecordWords] = std::uint16_t(def.record_words);
  w[hw::kRecordWords + 1] = std::uint16_t(def.record_words >> 16);
  w[hw::kRecordBytes] = std::uint16_t(def.record_bytes);
  w[hw::kRecordBytes + 1] = std::uint16_t(def.record_bytes >> 16);
  for (int k = hw::kIdentification; k < hw::kIdentification + 12; ++k) w[k] = 0x2020;
  w[hw::kFirstGroupField] = def.first_group;
  w[hw::kMemoKind] = def.memo_kind;
  w[hw::kFixedBytes] = std::uint16_t(def.fixed_bytes);
  w[hw::kFixedBytes + 1] = std::uint16_t(def.fixed_bytes >> 16);
  w[hw::kFirstLongField] = def.first_long;
  w[hw::kLongFieldCount] = def.long_count;
  w[hw::kDirectory] = def.directory;

  // Zero can mean "no list yet", since lists start behind the 128 header words.
  std::size_t last_list = 0;  // absolute word offset of the latest value list
  for (std::size_t i = 0; i < n; ++i) {
    const FieldDef& fd = def.fields[i];
    const Field& f = fd.field;
    const std::size_t at = hw::kHeaderWords + i * d;
    std::uint32_t aux = f.aux;
    if (f.type == kValueList) {
      // A shared list is stored once, but aux is relative and differs per field. With two fields
      // and d = 10 the list starts at 148: the field at 128 gets aux 20, the one at 138 gets 10.
      if (fd.shares_previous_list && last_list) {
        aux = std::uint32_t(last_list - at);
      } else {
        last_list = w.size();
        aux = std::uint32_t(last_list - at);
        const auto list = value_list_words(fd);
        w.insert(w.end(), list.begin(), list.end());
      }
    } else if (f.type == kComputed) {
      aux = std::uint32_t(w.size() - at);
      const auto block = computed_block_words(fd);
      w.insert(w.end(), block.begin(), block.end());
    }
    // Types with a code page give bits 12..15 to it and keep just the lowest format bit, at bit
    // 11; other types use bits 11..15 for the format. Code page 2 with format 1 gives 0x2800.
    const int high = has_code_page(f.type) ? (fd.code_page << 12) | (f.format & 1) << 11 : f.format << 11;
    w[at] = std::uint16_t((f.type & 0x1F) | ((f.subtype & 0x3F) << 5) | high);
    w[at + 1] = std::uint16_t(f.position);
    w[at + 2] = std::uint16_t((f.size & 0x7FF) | (f.decimals << 11));
    w[at + 3] = std::uint16_t(f.layout);
    w[at + 4] = std::uint16_t(aux);
    w[at + 5] = std::uint16_t(aux >> 16);
    w[at + 6] = std::uint16_t(f.suffix);
    w[at + 7] = std::uint16_t(f.width);
    put_name(w, at + 8, f.name, def.name_words);
    if (indexed) w[at + 8 + def.name_words] = std::uint16_t(f.index < 0 ? 0 : f.index);
  }
  // Taken after the loop, because lists and blocks have lengthened the vector until then.
  const std::uint32_t size = std::uint32_t(w.size() * 2);
  w[hw::kSizeBytes] = std::uint16_t(size);
  w[hw::kSizeBytes + 1] = std::uint16_t(size >> 16);
  return Structure(std::move(w));
}

void add_system_fields(StructureDef& def) {
  // The fields go at the end of the fixed part if the low five directory bits are set, else at the
  // end of the record. That length must already include them. With c = 50 they take words 38..39,
  // 40..42, 43..45 and 46..48, leaving word 49, the last one, free for the checksum.
  const int c = int(def.directory & 0x1F ? def.fixed_bytes / 2 : def.record_words);
  struct Sys { const char* name; int type, subtype, position, size, width; };
  static constexpr Sys kSys[] = {
      {"#cv", kNumber, 1, 11, 4, 9},
      {"#dv", kDateTime, 0, 9, 6, 21},
      {"#dz", kDateTime, 0, 6, 6, 21},
      {"#au", kRawText, 0, 3, 6, 6},
  };
  // Drops whatever follows the user fields, so a second call does not add the system fields twice.
  def.fields.resize(std::size_t(def.user_fields));
  for (const Sys& s : kSys) {
    FieldDef fd;
    fd.field.name = s.name;
    fd.field.type = s.type;
    fd.field.subtype = s.subtype;
    fd.field.position = c - s.position - 1;
    fd.field.size = s.size;
    fd.field.width = s.width;
    fd.field.layout = 32;
    fd.field.suffix = 32;
    def.fields.push_back(fd);
  }
  // Three-character names need two words; in one word "#dv" and "#dz" would both be cut to "#d".
  if (def.name_words < 2) def.name_words = 2;
}

}  // namespace telun::data
