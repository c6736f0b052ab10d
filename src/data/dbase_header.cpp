// dbase_header.cpp — ".dbf" headers and descriptors to and from TELUN structures.
#include "data/dbase_header.h"

#include <algorithm>
#include <cctype>

#include "data/field_types.h"
#include "data/structure_builder.h"
#include "data/structure_code_page.h"
#include "screen/charset.h"

namespace telun::data {
namespace {

// Translates a ".dbf" header between its bytes, the DbfHeader form and a table structure. For an
// existing table, decode_dbf_header reads the descriptors and sums their lengths into offsets, and
// dbf_structure maps them through map_letter and field_name. For a new table, dbf_header_for
// chooses letters, lengths and version from a structure, and encode_dbf_header lays them out as
// bytes. Both directions start field offsets at 1, as byte 0 of a record holds the deletion byte,
// and no state is kept between calls.
constexpr int kNameWords = 6;  // 11 characters and a pad byte

// Lower case; other characters than letters and digits, and a leading digit, become '_';
// national letters lose their accents where the code page has them.
std::string field_name(const std::string& stored, int code_page) {
  std::string name;
  for (const char raw : stored) {
    unsigned char c = static_cast<unsigned char>(raw);
    if (c >= 0x80 && code_page) c = screen::convert_char(c, code_page, 4);
    c = static_cast<unsigned char>(std::tolower(c));
    name += (std::isalnum(c) && c < 0x80) ? char(c) : '_';
  }
  // The digit is replaced, not prefixed, so the length stays: "2ND-QTY" becomes "_nd_qty".
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) name[0] = '_';
  return name;
}

struct Mapping {
  int type = kText, subtype = 0, width = 0, decimals = 0, suffix = 32;
};

Mapping map_letter(const DbfField& f) {
  Mapping m;
  // The stored length serves as the width of fields kept as text; binary ones replace it, as 'I'
  // takes 4 bytes but needs 11 columns for "-2147483648".
  m.width = f.length;
  switch (f.letter) {
    case 'C': m.suffix = ':'; break;
    case 'N': m.subtype = 2; m.decimals = f.decimals; break;
    case 'F': m.subtype = 2; break;
    case 'D': m.subtype = 3; break;
    case 'L': m.subtype = 5; break;
    case 'I': m.subtype = 6; m.width = 11; break;
    case 'B': m.subtype = 8; m.decimals = f.decimals; m.width = 16; break;
    case 'O': m.subtype = 8; m.decimals = 4; m.width = 16; break;
    case 'Y': m.subtype = 9; m.decimals = f.decimals; m.width = 16; break;
    case 'T': case '@': m.subtype = 7; m.width = 23; break;
    case 'M': m.type = kMemo; m.width = 0; break;
    case 'G': m.type = kMemo; m.subtype = 1; m.width = 0; break;
    default: break;
  }
  m.decimals = std::min(m.decimals, 31);
  return m;
}

}  // namespace

bool decode_dbf_header(const std::uint8_t* b, std::size_t size, DbfHeader& out) {
  if (size < kDbfPrefixBytes) return false;
  out = DbfHeader{};
  out.version = b[0];
  out.year = b[1];
  out.month = b[2];
  out.day = b[3];
  out.record_count = get32(b + 4);
  out.header_length = get16(b + 8);
  out.record_length = get16(b + 10);
  out.language_driver = b[29];
  const bool level7 = out.version == 0x04;
  // Level 7 descriptors follow a 68-byte prefix and take 48 bytes, with a 32-byte name; the others
  // take 32 bytes, with the length 5 bytes after the letter instead of 1.
  const std::size_t first = level7 ? 68 : 32, step = level7 ? 48 : 32, letter_at = level7 ? 32 : 11;
  // Bounded by the bytes at hand too, so that a header length larger than the file cannot lead the
  // loop past the buffer.
  const std::size_t end = std::min<std::size_t>(out.header_length, size);
  std::uint32_t offset = 1;
  for (std::size_t at = first; at < end && b[at] != 0x0D; at += step) {
    if (at + step > end) return false;  // a descriptor past the header
    DbfField f;
    const std::size_t name_bytes = level7 ? 32 : 11;
    for (std::size_t k = 0; k < name_bytes && b[at + k]; ++k) f.name += char(b[at + k]);
    f.letter = char(b[at + letter_at]);
    f.length = b[at + letter_at + (level7 ? 1 : 5)];
    f.decimals = b[at + letter_at + (level7 ? 2 : 6)];
    f.offset = offset;
    // Lengths 10 and 8 give offsets 1 and 11 and end at 19, the least record length accepted
    // below.
    offset += std::uint32_t(f.length);
    out.fields.push_back(f);
  }
  // A record longer than its fields passes, a shorter one does not; as offset is at least 1, an
  // accepted header has a nonzero record length, which the table code divides by.
  return !out.fields.empty() && out.header_length >= first + 1 && offset <= out.record_length;
}

std::vector<std::uint8_t> encode_dbf_header(const DbfHeader& h) {
  // Zero-filled, so short names and unset bytes need no padding; two fields take at least 32 + 64
  // + 1 = 97 bytes, even when header_length says less.
  std::vector<std::uint8_t> b(std::max<std::size_t>(h.header_length, kDbfPrefixBytes + 32 * h.fields.size() + 1), 0);
  encode_dbf_count(h, b.data());
  put16(&b[8], h.header_length);
  put16(&b[10], h.record_length);
  b[29] = h.language_driver;
  std::size_t at = kDbfPrefixBytes;
  for (const DbfField& f : h.fields) {
    std::copy_n(f.name.begin(), std::min<std::size_t>(f.name.size(), 11), &b[at]);
    b[at + 11] = std::uint8_t(f.letter);
    b[at + 16] = std::uint8_t(f.length);
    b[at + 17] = std::uint8_t(f.decimals);
    at += 32;
  }
  b[at] = 0x0D;
  return b;
}

void encode_dbf_count(const DbfHeader& h, std::uint8_t out[8]) {
  out[0] = h.version;
  out[1] = std::uint8_t(h.year);
  out[2] = std::uint8_t(h.month);
  out[3] = std::uint8_t(h.day);
  put32(out + 4, h.record_count);
}

int dbf_memo_kind(const DbfHeader& h) {
  switch (h.version) {
    case 0x83: return 1;
    case 0x8B: return 2;
    case 0xF5: return h.year >= 100 ? 5 : 4;
    case 0x30: case 0x31: return 4;
    default: return 0;
  }
}

std::string dbf_kind_text(std::uint8_t version) {
  switch (version) {
    case 0x03: case 0x83: return std::string("DBASE ") + "III";
    case 0x8B: return std::string("DBASE ") + "IV";
    case 0xF5: return std::string("FOX BASE ") + "2.5";
    case 0x30: return std::string("FOX BASE ") + "3.0";
    default: return "Neznamy";
  }
}

int dbf_code_page(std::uint8_t language_driver) {
  switch (language_driver) {
    case 0xC8: return 5;  // Windows 1250
    case 0x64: case 0x1F: return 2;  // 852, and its Czech variant
    default: return 0;
  }
}

Structure dbf_structure(const DbfHeader& h, int screen_width) {
  const int code_page = dbf_code_page(h.language_driver);
  StructureDef def;
  def.flags = sf::kDbase;
  def.name_words = kNameWords;
  def.record_bytes = h.record_length;
  def.record_words = (h.record_length + 1u) / 2;
  def.fixed_bytes = h.record_length;
  def.memo_kind = std::uint16_t(dbf_memo_kind(h));
  int line = 0;
  for (const DbfField& f : h.fields) {
    const Mapping m = map_letter(f);
    FieldDef fd;
    fd.field.name = field_name(f.name, code_page);
    fd.field.type = m.type;
    fd.field.subtype = m.subtype;
    // Offset 13 is kept as word 6 with format bit 1, and dbf_field_offset gives 6 * 2 + 1 = 13
    // back.
    fd.field.position = int(f.offset / 2);
    fd.field.format = int(f.offset & 1);
    fd.field.size = f.length;
    fd.field.decimals = m.decimals;
    fd.field.suffix = m.suffix;
    fd.field.width = m.width;
    fd.code_page = code_page;
    const int needs = m.width + 1;
    // With 80 columns and three fields of width 30, the third would reach 93, so the break goes on
    // the second and the count restarts; `line > 0` lets a field wider than the screen begin a
    // line.
    if (line > 0 && line + needs > screen_width && !def.fields.empty()) {
      def.fields.back().field.layout = 13;
      line = 0;
    }
    line += needs;
    def.fields.push_back(fd);
  }
  FieldDef vm;  // the deletion byte
  vm.field.name = "vm";
  vm.field.type = kUnsignedBits;
  vm.field.size = 1;
  vm.field.width = 1;
  vm.field.format = 14;
  def.fields.push_back(vm);
  def.user_fields = int(def.fields.size());
  return build_structure(def);
}

std::uint32_t dbf_field_offset(const Field& f) { return std::uint32_t(f.position) * 2 + std::uint32_t(f.format & 1); }

bool dbf_header_for(const Structure& s, bool numeric_as_text, DbfHeader& out) {
  out = DbfHeader{};
  std::uint32_t offset = 1;
  int memo_fields = 0;
  for (int i = 0; i < s.field_count(); ++i) {
    const Field f = s.field(i);
    // Offset 1 already leaves room for it; stored as a field, it could become a column of the new
    // table.
    if ((s.flags() & sf::kDbase) && f.name == "vm" && f.type == kUnsignedBits) continue;  // the deletion byte
    const char letter = dbase_letter(f.type, f.subtype, numeric_as_text, f.suffix);
    // A field without a dBase letter is left out; the header fails only when no field remains or
    // the record is too long.
    if (!letter) continue;
    DbfField d;
    d.name = f.name.substr(0, std::min<std::size_t>(f.name.find(' '), 11));
    d.letter = letter;
    switch (letter) {
      case 'I': d.length = 4; break;
      case 'B': case 'Y': case 'D': case 'T': d.length = 8; break;
      case 'M': case 'G': d.length = 10; ++memo_fields; break;
      default: d.length = std::clamp(f.type == kPeriod || f.type == kPeriod15 ? 6 : f.width, 1, 255); break;
    }
    if (letter == 'N' || letter == 'B' || letter == 'Y') d.decimals = f.decimals;
    d.offset = offset;
    offset += std::uint32_t(d.length);
    out.fields.push_back(d);
  }
  // After the loop offset is the record length, deletion byte included, and must fit its 16-bit
  // header field.
  if (out.fields.empty() || offset > 0xFFFF) return false;
  // Memo fields need a memo kind, so a structure that names none gets kind 1, version 0x83.
  const int kind = memo_fields ? std::max<int>(1, s.word(hw::kMemoKind)) : 0;
  out.version = !memo_fields ? 0x03 : kind == 1 ? 0x83 : kind <= 3 ? 0x8B : 0xF5;
  out.header_length = std::uint16_t(kDbfPrefixBytes + 32 * out.fields.size() + 1);
  out.record_length = std::uint16_t(offset);
  const int setting = screen::code_page_setting() % 10;
  out.language_driver = setting == 5 ? 0xC8 : (kind > 3 || setting == 2) ? 0x64 : 0;
  return true;
}

}  // namespace telun::data
