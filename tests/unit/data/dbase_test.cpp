// dbase_test.cpp — ".dbf" tables: headers and descriptors, names, damaged files, memo files
// of every kind, and round trips with two independent dBase libraries (Python's dbfread
// reads what we write; Python's dbf writes what we read).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "data/dbase_header.h"
#include "data/dbase_table.h"
#include "data/rdf_parser.h"
#include "data/table_info.h"
#include "error_of.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "screen/charset.h"
#include "shell/run_error.h"
#include "temp_dir.h"

namespace telun::data::test {
namespace {

using Dbase = TableTest;

// The result of the read is dropped, so a file that could not be read shows up only when the
// caller compares the bytes.
std::string bytes_of(const std::string& path) {
  std::string data;
  os::read_file(path, data);
  return data;
}

// Each byte passes through uint8_t first, because a signed char of 0x80 or more would spread its
// sign over the higher bits. Bytes 00 00 00 08 give 8. The caller must have four bytes from `at`
// on.
std::uint32_t u32be(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint8_t(b[at + 3]);
}

// static_cast checks nothing at run time, so the comparison of the kind is what reports a table of
// another class. The reference points to the caller's table: it outlives close(), but not the
// replacement of the owning pointer.
DbfTable& as_dbf(TableFile& t) {
  EXPECT_EQ(t.kind(), TableKind::dbase);
  return static_cast<DbfTable&>(t);
}

// A ".dbf" of dBase III with the given descriptors (name, letter, length, decimals) and records.
std::string dbf_file(const std::vector<DbfField>& fields, const std::vector<std::string>& records,
                     std::uint8_t version = 0x03, std::uint8_t driver = 0) {
  // Offsets in the descriptors may stay 0 here, since the lengths alone give the layout. Version
  // and driver go in as passed, which lets a test name a memo version without making a memo file.
  DbfHeader h;
  h.version = version;
  h.year = 124;
  h.language_driver = driver;
  h.fields = fields;
  // A prefix of 32 bytes, 32 for each descriptor and one closing byte: five fields give 32 + 160 +
  // 1 = 193.
  h.header_length = std::uint16_t(32 + 32 * fields.size() + 1);
  // Counting starts at 1 for the deletion flag before the fields. Lengths 10, 8, 8, 1 and 10 make
  // a record of 38 bytes.
  h.record_length = 1;
  for (const DbfField& f : fields) h.record_length = std::uint16_t(h.record_length + f.length);
  h.record_count = std::uint32_t(records.size());
  const auto head = encode_dbf_header(h);
  std::string out(head.begin(), head.end());
  // Records are joined as given, without padding, so each string must hold its flag byte and fill
  // its fields exactly; a short one would shift those after it.
  for (const std::string& r : records) out += r;
  return out + "\x1A";
}

// Turns a name into the index that text() takes, so a test need not rely on the order of the
// fields.
int field_index(const Structure& s, const std::string& name) { return s.find_field(name); }

TEST_F(Dbase, HeaderFieldsBecomeAStructure) {
  // The names cover the repairs: a leading digit and a hyphen both become an underscore, and
  // capitals become small. The second record starts with an asterisk, the flag of a deleted
  // record.
  const std::string file = dbf_file({{"JMENO", 'C', 10, 0, 0}, {"1CENA", 'N', 8, 2, 0}, {"A-B", 'D', 8, 0, 0},
                                     {"\xAC\xD6SLO", 'L', 1, 0, 0}, {"POZN", 'M', 10, 0, 0}},
                                    {" Novak        12.5020240229T          ", "*Svoboda      -3.0019991231F          "},
                                    0x83, 0x64);
  ASSERT_TRUE(os::write_file(path("h.dbf"), file));
  auto t = TableFile::open(path("h.dbf"));
  DbfTable& d = as_dbf(*t);
  const Structure& s = d.structure();
  // ASSERT rather than EXPECT, because the loops below index fields that a smaller structure would
  // not have.
  ASSERT_EQ(s.field_count(), 6);  // the five fields and "vm"
  // The offsets are the reader's own sums, as the descriptors were written with offset 0: 1 for
  // the flag, then 1 + 10 = 11, 11 + 8 = 19, 19 + 8 = 27 and 27 + 1 = 28.
  const struct {
    const char* name;
    int type, subtype, width, decimals, suffix;
    std::uint32_t offset;
  } want[] = {
      {"jmeno", 2, 0, 10, 0, ':', 1}, {"_cena", 2, 2, 8, 2, 32, 11}, {"a_b", 2, 3, 8, 0, 32, 19},
      {"cislo", 2, 5, 1, 0, 32, 27},  // national letters lose their accents
      {"pozn", 25, 0, 0, 0, 32, 28},
  };
  // Stops at the five fields of the file; the sixth has no descriptor and is checked on its own
  // below.
  for (int i = 0; i < 5; ++i) {
    const Field f = s.field(i);
    EXPECT_EQ(f.name, want[i].name);
    EXPECT_EQ(f.type, want[i].type) << f.name;
    EXPECT_EQ(f.subtype, want[i].subtype) << f.name;
    EXPECT_EQ(f.width, want[i].width) << f.name;
    EXPECT_EQ(f.decimals, want[i].decimals) << f.name;
    EXPECT_EQ(f.suffix, want[i].suffix) << f.name;
    EXPECT_EQ(dbf_field_offset(f), want[i].offset) << f.name;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.field(i).layout, 32);  // all on one line of 80
  // The added field comes last, so the fields of the file keep their descriptor numbers 0 to 4.
  const Field vm = s.field(5);
  EXPECT_EQ(vm.name, "vm");
  EXPECT_EQ(vm.type, 1);
  EXPECT_EQ(vm.format, 14);
  EXPECT_EQ(d.dbf_header().version, 0x83);
  // The text follows from the version byte alone, without a file; 0x42 takes the answer for a byte
  // that is not recognised.
  EXPECT_EQ(dbf_kind_text(0x83), "DBASE III");
  EXPECT_EQ(dbf_kind_text(0x8B), "DBASE IV");
  EXPECT_EQ(dbf_kind_text(0xF5), "FOX BASE 2.5");
  EXPECT_EQ(dbf_kind_text(0x30), "FOX BASE 3.0");
  EXPECT_EQ(dbf_kind_text(0x42), "Neznamy");

  ASSERT_EQ(t->count(), 2u);
  std::vector<std::uint8_t> r(t->record_length());
  ASSERT_EQ(t->read(1, r.data()), kRecordLive);
  EXPECT_EQ(d.text(r.data(), 0), "Novak");
  EXPECT_EQ(d.text(r.data(), 1), "12.50");
  EXPECT_EQ(d.text(r.data(), 4), "");  // no memo
  // A deleted record still fills the buffer, which is why its date can be read on the next line.
  EXPECT_EQ(t->read(2, r.data()), kRecordDeleted);
  EXPECT_EQ(d.text(r.data(), 2), "19991231");
  // Closed before the bytes are compared, so that anything a close might write would be seen.
  t->close();
  EXPECT_EQ(bytes_of(path("h.dbf")), file);  // reading writes nothing
}

TEST_F(Dbase, ANewLineWhereTheWidthsPassTheScreen) {
  DbfHeader h;
  // No file is involved, so the offsets are given by hand and must fit the lengths: 1, 1 + 50, 51
  // + 50, 101 + 10, and 111 + 60 = 171 for the whole record.
  h.fields = {{"A", 'C', 50, 0, 1}, {"B", 'C', 50, 0, 51}, {"C", 'C', 10, 0, 101}, {"D", 'C', 60, 0, 111}};
  h.record_length = 171;
  const Structure s = dbf_structure(h, 80);
  // The break is kept on the field before it. A and B need 100 of 80 columns, so A ends its line;
  // B and C need 60 and stay together, and D would make 120, so C ends the second line.
  EXPECT_EQ(s.field(0).layout, 13);
  EXPECT_EQ(s.field(1).layout, 32);  // 50 and 10 fit on a line, the 60 after them does not
  EXPECT_EQ(s.field(2).layout, 13);
  EXPECT_EQ(s.field(3).layout, 32);
}

TEST_F(Dbase, LevelSevenDescriptorsAndTheEndOfFileMark) {
  // Built by hand because dbf_file lays out 32-byte descriptors. This level has a prefix of 68
  // bytes and descriptors of 48, so with the closing byte the header takes 68 + 96 + 1 = 165.
  std::string file(68 + 48 * 2 + 1, '\0');
  file[0] = 0x04;
  put16(reinterpret_cast<std::uint8_t*>(&file[8]), std::uint16_t(file.size()));
  // The flag byte, five letters and a four-byte integer make records of 10 bytes.
  put16(reinterpret_cast<std::uint8_t*>(&file[10]), 1 + 5 + 4);
  put32(reinterpret_cast<std::uint8_t*>(&file[4]), 2);
  std::memcpy(&file[68], "NAZEV", 5);
  // In these descriptors the name starts at byte 0, the letter stands at byte 32 and the length at
  // byte 33.
  file[68 + 32] = 'C';
  file[68 + 33] = 5;
  std::memcpy(&file[68 + 48], "KUSY", 4);
  file[68 + 48 + 32] = 'I';
  file[68 + 48 + 33] = 4;
  file[68 + 96] = 0x0D;
  // The explicit length 10 keeps the zero bytes of the integer, at the first of which a plain
  // literal would end. The header promises two records, but 11 bytes follow it, and 11 / 10 leaves
  // one.
  file += std::string(" abcde\x07\0\0\0", 10) + "\x1A";  // the second record is the end-of-file mark
  ASSERT_TRUE(os::write_file(path("l7.dbf"), file));
  auto t = TableFile::open(path("l7.dbf"));
  const Structure& s = t->structure();
  ASSERT_EQ(s.field_count(), 3);
  EXPECT_EQ(s.field(0).name, "nazev");
  EXPECT_EQ(s.field(1).subtype, 6);
  // The width is that of the shown number, not of the four stored bytes: -2147483648, the longest
  // 32-bit value, takes 11 characters.
  EXPECT_EQ(s.field(1).width, 11);
  ASSERT_EQ(t->count(), 1u);  // only one record's bytes are there
  std::vector<std::uint8_t> r(t->record_length());
  ASSERT_EQ(t->read(1, r.data()), kRecordLive);
  EXPECT_EQ(as_dbf(*t).text(r.data(), 0), "abcde");
  // The file ends with a 10-byte record and one mark, so size - 11 is the record's flag byte. One
  // byte is exchanged for one, and the length stays.
  file.replace(file.size() - 11, 1, "\x1A");  // the mark in place of the first record
  // The old table goes before its file is rewritten, so it cannot hold the file open or write to
  // it afterwards.
  t.reset();
  ASSERT_TRUE(os::write_file(path("l7.dbf"), file));
  t = TableFile::open(path("l7.dbf"));
  ASSERT_EQ(t->read(1, r.data()), kRecordLive);
  // The whole buffer is compared, flag included: the letters and the integer behind the mark must
  // not come through.
  EXPECT_EQ(r, std::vector<std::uint8_t>(r.size(), ' '));  // a blank record
}

TEST_F(Dbase, DamagedFilesAreRefusedOrReadUpToTheDamage) {
  // Each record takes 1 + 4 + 3 = 8 bytes and the header 32 + 64 + 1 = 97, so the file has 97 + 16
  // + 1 = 114 bytes. The damaged variants below are copies with one number or the end changed.
  const std::string good = dbf_file({{"A", 'C', 4, 0, 0}, {"B", 'N', 3, 0, 0}}, {" abcd123", " efgh456"});
  std::string short_header = good;
  put16(reinterpret_cast<std::uint8_t*>(&short_header[8]), 40);  // smaller than the descriptors
  std::string short_record = good;
  put16(reinterpret_cast<std::uint8_t*>(&short_record[10]), 5);  // smaller than the fields
  std::string long_count = good;
  put32(reinterpret_cast<std::uint8_t*>(&long_count[4]), 1000);
  // A header that contradicts itself is refused with 44, while a wrong count or a short end is cut
  // down to the whole records present. With 4 bytes gone, 110 - 97 = 13 bytes are left, which is
  // one record of 8.
  const struct {
    const char* name;
    std::string file;
    int error;
    std::uint32_t count;
  } cases[] = {
      {"good", good, 0, 2},
      {"cut inside the prefix", good.substr(0, 20), 44, 0},
      {"header length smaller than the descriptors", short_header, 44, 0},
      {"record length smaller than the fields", short_record, 44, 0},
      {"count past the file", long_count, 0, 2},
      {"last record cut", good.substr(0, good.size() - 4), 0, 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(os::write_file(path("d.dbf"), c.file));
    // Reset for each case, because a refused open throws before the assignment and the 0 must then
    // still stand.
    std::uint32_t count = 0;
    // The table is a temporary that ends with this statement, so its file is closed before the
    // bytes are compared.
    EXPECT_EQ(telun::test::error_of([&] { count = TableFile::open(path("d.dbf"))->count(); }), c.error) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(bytes_of(path("d.dbf")), c.file) << c.name;
  }
  // A missing file gives the same number as a damaged header.
  EXPECT_EQ(telun::test::error_of([] { TableFile::open("/nonexistent/x.dbf"); }), 44);
}

// A structure with a text field and a memo field of the given memo kind.
Structure memo_structure(int kind) {
  Structure s = parse_rdf("20 6\njmeno 2 1 0 20 58 20 32\npozn 25 11 0 10 32 10 32\n$\n");
  // The kind is set after parsing, so one definition serves the three memo formats.
  s.set_word(hw::kMemoKind, std::uint16_t(kind));
  return s;
}

TEST_F(Dbase, MemoFilesOfEveryKind) {
  // The kind decides both the version byte of the table and the extension of the memo file beside
  // it.
  const struct {
    int kind;
    std::uint8_t version;
    const char* memo;
  } cases[] = {{1, 0x83, "m.dbt"}, {2, 0x8B, "m.dbt"}, {4, 0xF5, "m.fpt"}};
  const std::string long_text(700, 'x');  // more than one block of every kind
  for (const auto& c : cases) {
    {
      auto t = TableFile::create(path("m.dbf"), memo_structure(c.kind));
      // Read while the table is open and before the first append, so it shows what create() alone
      // puts into the memo file.
      const std::string fresh = bytes_of(path(c.memo));
      ASSERT_EQ(fresh.size(), 512u) << c.kind;
      if (c.kind == 4) {
        // Block 8 of 64 bytes starts at 8 * 64 = 512, just behind the header, so the first text
        // does not overwrite it.
        EXPECT_EQ(u32be(fresh, 0), 8u);  // next free block and block size, big-endian
        EXPECT_EQ(std::uint8_t(fresh[6]) << 8 | std::uint8_t(fresh[7]), 64);
      } else {
        EXPECT_EQ(get32(reinterpret_cast<const std::uint8_t*>(fresh.data())), 1u);
      }
      if (c.kind == 2) {
        EXPECT_EQ(fresh.substr(8, 1), "m");
        // The length is given because the third byte is zero and would otherwise end the string.
        EXPECT_EQ(fresh.substr(18, 4), std::string("\x02\x01\x00\x02", 4));
      }
      DbfTable& d = as_dbf(*t);
      // The elements of the list must have one type, so the memos are written as std::string
      // throughout. A short, an empty and a long text follow one another, which shows that each
      // record finds its own text again.
      for (const auto& [name, memo] : {std::pair{"first", std::string("short memo")}, std::pair{"second", std::string()},
                                       std::pair{"third", long_text}}) {
        // A new blank buffer for each record: the blank flag means live, and nothing of the
        // previous record is carried over.
        std::vector<std::uint8_t> r(t->record_length(), ' ');
        d.set_text(r.data(), 0, name);
        d.set_text(r.data(), 1, memo);
        // The append receives only the record bytes, so both fields must be set before it.
        t->append(r.data());
      }
      // Closed before the file is read back, since the count and the end mark are checked in the
      // finished file.
      t->close();
    }
    const std::string b = bytes_of(path("m.dbf"));
    EXPECT_EQ(std::uint8_t(b[0]), c.version) << c.kind;
    EXPECT_EQ(get32(reinterpret_cast<const std::uint8_t*>(b.data()) + 4), 3u);
    EXPECT_EQ(b.back(), '\x1A');
    auto t = TableFile::open(path("m.dbf"));
    DbfTable& d = as_dbf(*t);
    ASSERT_EQ(t->count(), 3u) << c.kind;
    std::vector<std::uint8_t> r(t->record_length());
    // The null stands for long_text, which is no literal and is put in by the comparison below.
    const char* memos[] = {"short memo", "", nullptr};
    for (std::uint32_t n = 1; n <= 3; ++n) {
      ASSERT_EQ(t->read(n, r.data()), kRecordLive);
      EXPECT_EQ(d.text(r.data(), 1), memos[n - 1] ? memos[n - 1] : long_text) << c.kind << " " << n;
    }
    // This changes the file after `b` was read. The damaged copy below is made from `b`, so there
    // record 2 is live again.
    t->set_deleted(2, true);
    EXPECT_EQ(t->read(2, r.data()), kRecordDeleted);
    EXPECT_EQ(r[0], '*');
    t->close();

    // A block number past the memo file reads as no text, and nothing is written.
    std::string damaged = b;
    // The flag byte and the 20 bytes of the name precede the memo field; behind a header of 97
    // bytes it would start at 118. `d` may still be used here, because close() leaves the table
    // object in place.
    const std::size_t number_at = d.dbf_header().header_length + 1 + 20;  // record 1's memo field
    // Ten characters replace ten, so the records behind this one do not move.
    damaged.replace(number_at, 10, "    999999");
    ASSERT_TRUE(os::write_file(path("m.dbf"), damaged));
    // The assignment destroys the table that `d` refers to, so the cast is made anew below.
    t = TableFile::open(path("m.dbf"));
    ASSERT_EQ(t->read(1, r.data()), kRecordLive);
    EXPECT_EQ(as_dbf(*t).text(r.data(), 1), "") << c.kind;
    t->close();
    EXPECT_EQ(bytes_of(path("m.dbf")), damaged);
  }
}

TEST_F(Dbase, LettersAndLengthsForEveryType) {
  // One field for each case of the conversion. The numbers 200 and 300 before the sizes become 2
  // and 3 decimals in the descriptors.
  const Structure s = parse_rdf(
      "60 3\n"
      "bits 1 1 0 8 32 3 32\n"
      "text 2 2 0 12 32 12 32\n"
      "numtxt 2/2 8 200 6 32 6 32\n"
      "dattxt 2/3 11 0 8 32 8 32\n"
      "flag 2/5 15 0 1 32 1 32\n"
      "period 3 16 0 2 32 7 32\n"
      "num 4 17 200 4 32 9 32\n"
      "unum 5 19 0 2 32 5 32\n"
      "date 10 20 0 4 32 10 32\n"
      "raw 11 22 0 4 32 4 32\n"
      "flt 12 24 300 8 32 12 32\n"
      "stamp 18 28 0 6 32 21 32\n"
      "memo 25 31 0 10 32 10 32\n"
      "$\n");
  // Texts and numbers take the width at which they are shown, so `num`, stored in 4 bytes, becomes
  // N of 9. `period`, `date` and `stamp` do not: shown in 7, 10 and 21 columns, they take 6, 8 and
  // 8.
  const struct {
    char letter;
    int length, decimals;
  } want[] = {{'N', 3, 0}, {'C', 12, 0}, {'N', 6, 2}, {'D', 8, 0}, {'L', 1, 0}, {'C', 6, 0}, {'N', 9, 2},
              {'N', 5, 0}, {'D', 8, 0}, {'C', 4, 0}, {'N', 12, 3}, {'T', 8, 0}, {'M', 10, 0}};
  DbfHeader h;
  ASSERT_TRUE(dbf_header_for(s, false, h));
  ASSERT_EQ(h.fields.size(), std::size(want));
  // Fields follow one another without gaps after the flag byte: 1, 1 + 3 = 4, 4 + 12 = 16 and so
  // on. After the last field the sum is 93, which must also be the record length.
  std::uint32_t offset = 1;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    EXPECT_EQ(h.fields[i].letter, want[i].letter) << h.fields[i].name;
    EXPECT_EQ(h.fields[i].length, want[i].length) << h.fields[i].name;
    EXPECT_EQ(h.fields[i].decimals, want[i].decimals) << h.fields[i].name;
    EXPECT_EQ(h.fields[i].offset, offset);
    offset += std::uint32_t(h.fields[i].length);
  }
  EXPECT_EQ(h.version, 0x83);  // memo kind 0 with a memo field: dBase III
  EXPECT_EQ(h.header_length, 32 + 32 * 13 + 1);
  EXPECT_EQ(h.record_length, offset);
  // The same header is filled again, now with the flag that turns numbers into texts; fields 0 and
  // 6 are `bits` and `num`, both N before.
  ASSERT_TRUE(dbf_header_for(s, true, h));
  EXPECT_EQ(h.fields[0].letter, 'C');  // numbers as text
  EXPECT_EQ(h.fields[6].letter, 'C');
}

TEST_F(Dbase, StructuresThatCannotBeWritten) {
  // The one field is the formula 1 + 1, which leaves nothing to store in a record.
  const Structure computed_only = parse_rdf("4 2\nsum 6 1 0 4 32 4 32\n1 + 1\n$\n");
  EXPECT_EQ(telun::test::error_of([&] { TableFile::create(path("c.dbf"), computed_only); }), 111);
  // A directory under that name makes the creation of the file fail even for a user whom
  // permission bits do not stop.
  std::filesystem::create_directory(path("m.fpt"));  // the memo file's name is taken
  EXPECT_EQ(telun::test::error_of([&] { TableFile::create(path("m.dbf"), memo_structure(4)); }), 120);
  EXPECT_FALSE(os::file_exists(path("m.dbf")));  // no table without its memo file
}

// ---- peers ----

struct Output {
  // Stays -1 when the pipe cannot be opened, so a command that never ran differs from one that
  // exited with 0.
  int code = -1;
  std::string text;
};

// The error output of the last command in the line joins its normal output, so a failed assertion
// can print the peer's own message.
Output run(const std::string& command) {
  Output out;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.text.append(buf, n);
  // The pipe has been read to its end first, so the command cannot hang on a full pipe while
  // pclose waits for it. pclose returns a wait status, which must be unpacked; a command ended by
  // a signal gives -1.
  const int status = ::pclose(pipe);
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

bool has_python_module(const char* module) {
  // The import itself is the test, so a missing interpreter and a missing module both come out as
  // false and the caller skips.
  return run(std::string("/usr/bin/python3 -c 'import ") + module + "'").code == 0;
}

Output python(const std::string& dir, const std::string& script) {
  // The script goes through a file because its own quotes would clash with those of the shell.
  // Running inside `dir` lets it name the tables without a path.
  os::write_file(dir + "/peer.py", script);
  return run("cd '" + dir + "' && /usr/bin/python3 peer.py");
}

TEST_F(Dbase, DbfreadReadsWhatWeWrite) {
  if (!has_python_module("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  for (const int kind : {1, 4}) {  // dBase III without a code page, FoxPro in 852
    const Structure s = parse_rdf("30 6\njmeno 2 1 0 20 58 20 32\ncena 4 11 200 4 32 10 32\n"
                                  "datum 10 13 0 4 32 8 32\npozn 25 15 0 10 32 10 32\n$\n");
    Structure with_kind = s;
    with_kind.set_word(hw::kMemoKind, std::uint16_t(kind));
    // Only the second pass uses national letters; the first stays within ASCII, where no code page
    // is needed to read the text.
    const bool czech = kind == 4;
    const std::string name = czech ? "Příliš žluťoučký" : "Novak";
    const std::string memo = czech ? "kůň úpěl ďábelské ódy" : "a memo text";
    {
      auto t = TableFile::create(path("w.dbf"), with_kind);
      DbfTable& d = as_dbf(*t);
      std::vector<std::uint8_t> r(t->record_length(), ' ');
      // Literals here are UTF-8, while set_text takes the program's internal code page.
      d.set_text(r.data(), 0, os::utf8_to_internal(name));
      d.set_text(r.data(), 1, "12.50");
      d.set_text(r.data(), 2, "20240229");
      d.set_text(r.data(), 3, os::utf8_to_internal(memo));
      t->append(r.data());
      // Python opens the files next, so the table and its memo must be complete on the disk.
      t->close();
    }
    // The encoding is named to the reader, so this checks the stored bytes and not the code page
    // byte of the header.
    const Output out = python(dir_, std::string("from dbfread import DBF\n") +
                                        "for r in DBF('w.dbf', encoding='" + (czech ? "cp852" : "ascii") + "'):\n"
                                        "    print(repr(r['jmeno']), repr(r['cena']), r['datum'], repr(r['pozn']))\n");
    ASSERT_EQ(out.code, 0) << out.text;
    // repr shows that the price arrives as a number, 12.5, and the texts without their padding.
    EXPECT_EQ(out.text, "'" + name + "' 12.5 2024-02-29 '" + memo + "'\n") << kind;
  }
}

TEST_F(Dbase, WeReadWhatPythonDbfWrites) {
  if (!has_python_module("dbf")) GTEST_SKIP() << "python3-dbf is not installed";
  // The pairs are a dialect and a code page; each pass writes p.dbf anew.
  for (const auto& [kind, code_page] : {std::pair{"db3", "cp852"}, std::pair{"fp", "cp852"}, std::pair{"vfp", "cp852"},
                                       std::pair{"db3", "cp1250"}, std::pair{"fp", "cp1250"}}) {
    // The second record brings the edge cases: a negative price, no date, a false flag and an
    // empty memo.
    const Output out = python(dir_, std::string("import dbf, datetime\n") +
                                        "t = dbf.Table('p.dbf', 'jmeno C(20); cena N(10,2); datum D; ok L; pozn M', "
                                        "dbf_type='" + kind + "', codepage='" + code_page + "')\n"
                                        "t.open(dbf.READ_WRITE)\n"
                                        "t.append(('Příliš žluťoučký', 12.5, datetime.date(2024, 2, 29), True, "
                                        "'kůň úpěl ďábelské ódy'))\n"
                                        "t.append(('druhý', -3, None, False, ''))\n"
                                        "t.close()\n");
    ASSERT_EQ(out.code, 0) << out.text;
    auto t = TableFile::open(path("p.dbf"));
    DbfTable& d = as_dbf(*t);
    const Structure& s = t->structure();
    ASSERT_EQ(t->count(), 2u) << kind;
    std::vector<std::uint8_t> r(t->record_length());
    ASSERT_EQ(t->read(1, r.data()), kRecordLive);
    // The buffer is captured by reference, so the lambda reads whichever record was read last and
    // must be called after the read it is meant for.
    const auto text = [&](const char* field) { return os::internal_to_utf8(d.text(r.data(), field_index(s, field))); };
    EXPECT_EQ(text("jmeno"), "Příliš žluťoučký") << kind;
    EXPECT_EQ(text("cena"), "12.50") << kind;
    EXPECT_EQ(text("datum"), "20240229") << kind;
    EXPECT_EQ(text("ok"), "T") << kind;
    EXPECT_EQ(text("pozn"), "kůň úpěl ďábelské ódy") << kind;
    ASSERT_EQ(t->read(2, r.data()), kRecordLive);
    EXPECT_EQ(text("jmeno"), "druhý") << kind;
    // The column has two decimals, so the whole number -3 is stored as -3.00.
    EXPECT_EQ(text("cena"), "-3.00") << kind;
    EXPECT_EQ(text("pozn"), "") << kind;
    // One side is made a std::string so that the letters are compared and not two pointers.
    EXPECT_EQ(dbf_code_page(d.dbf_header().language_driver), std::string(code_page) == "cp852" ? 2 : 5) << kind;
  }
}

// LibreOffice's dBase filter with its text encoding number 25, code page 852.
Output libreoffice(const std::string& dir, const std::string& arguments) {
  // A profile inside the test's directory keeps the run apart from the user's own office session.
  // After 120 seconds `timeout` ends a hanging run with a nonzero code; the result lands in `dir`
  // because of the cd.
  return run("cd '" + dir + "' && timeout 120 soffice -env:UserInstallation=file://" + dir +
             "/lo --headless " + arguments);
}

// Asks the shell for the program without starting it.
bool has_libreoffice() { return run("command -v soffice").code == 0; }

TEST_F(Dbase, LibreOfficeReadsWhatWeWrite) {
  if (!has_libreoffice()) GTEST_SKIP() << "libreoffice-calc-nogui is not installed";
  Structure s = parse_rdf("30 6\njmeno 2 1 0 20 58 20 32\ncena 4 11 200 4 32 10 32\n"
                          "datum 10 13 0 4 32 8 32\npozn 25 15 0 10 32 10 32\n$\n");
  s.set_word(hw::kMemoKind, 4);  // FoxPro: code page 852
  {
    auto t = TableFile::create(path("w.dbf"), s);
    DbfTable& d = as_dbf(*t);
    // The second row has an empty memo and a negative price; both rows share one date.
    for (const auto& [name, price, memo] : {std::tuple{"Příliš žluťoučký", "12.50", "kůň úpěl ďábelské ódy"},
                                            std::tuple{"druhý", "-3.00", ""}}) {
      std::vector<std::uint8_t> r(t->record_length(), ' ');
      d.set_text(r.data(), 0, os::utf8_to_internal(name));
      d.set_text(r.data(), 1, price);
      d.set_text(r.data(), 2, "20240229");
      d.set_text(r.data(), 3, os::utf8_to_internal(memo));
      t->append(r.data());
    }
    t->close();
  }
  // In the CSV options 44 and 34 are the character codes of the comma and the double quote, and 76
  // selects UTF-8, which lets the result be compared with plain literals.
  const Output out = libreoffice(dir_, "--infilter=dBase:25 --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' w.dbf");
  ASSERT_EQ(out.code, 0) << out.text;
  // The filter puts type and size into the column titles, so the first row also checks our
  // descriptors: name, letter, length and decimals.
  EXPECT_EQ(bytes_of(path("w.csv")),
            "\"jmeno,C,20\",\"cena,N,10,2\",\"datum,D\",\"pozn,M\"\n"
            "Příliš žluťoučký,12.50,02/29/24,kůň úpěl ďábelské ódy\n"
            "druhý,-3.00,02/29/24,\n");
}

TEST_F(Dbase, WeReadWhatLibreOfficeWrites) {
  if (!has_libreoffice()) GTEST_SKIP() << "libreoffice-calc-nogui is not installed";
  ASSERT_TRUE(os::write_file(path("x.csv"), "JMENO,CENA\nPříliš žluťoučký,12.5\ndruhý,-3\n"));
  const Output out = libreoffice(dir_, "--infilter=CSV:44,34,76 --convert-to dbf:dBase:25 x.csv");
  ASSERT_EQ(out.code, 0) << out.text;
  auto t = TableFile::open(path("x.dbf"));
  DbfTable& d = as_dbf(*t);
  ASSERT_EQ(t->count(), 2u);
  EXPECT_EQ(d.dbf_header().version, 0x03);
  EXPECT_EQ(d.dbf_header().language_driver, 0);  // no code page named: the texts stay in 852
  // The expected text is converted from UTF-8 to the internal code page and from there to 852, in
  // place, as both have one byte for a character.
  const auto in_852 = [](const char* utf8) {
    std::string text = os::utf8_to_internal(utf8);
    screen::convert_text(reinterpret_cast<unsigned char*>(text.data()), text.size(), screen::internal_code_page(), 2);
    return text;
  };
  std::vector<std::uint8_t> r(t->record_length());
  ASSERT_EQ(t->read(1, r.data()), kRecordLive);
  EXPECT_EQ(d.text(r.data(), 0), in_852("Příliš žluťoučký"));
  EXPECT_EQ(d.text(r.data(), 1), "12.5");
  ASSERT_EQ(t->read(2, r.data()), kRecordLive);
  EXPECT_EQ(d.text(r.data(), 0), in_852("druhý"));
  // The column got one decimal from 12.5, so -3 comes back as -3.0.
  EXPECT_EQ(d.text(r.data(), 1), "-3.0");
}

}  // namespace
}  // namespace telun::data::test
