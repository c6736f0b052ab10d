// binary_files.cpp — binary files 1..25: open, read and write at a position, move, search,
// fill, size, compare and show bytes.
#include "lib/families.h"
#include "lib/binary_files.h"

#include <array>
#include <cstdio>
#include <memory>

#include "lang/vm/builtin_args.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/statement_args.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "lib/user_files.h"
#include "lang/value/variables.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Runs the binary file commands on a table of open files indexed by the number the program gives.
// A handler reads its arguments left to right, moving st.pos on as it goes, and looks its file up
// in slots(). Transfers go through read_bytes and write_bytes, which advance the position kept
// with the file; results reach the program in $exstat, $strlen and $eof. Checks leave through
// raise_error, and the code after them relies on its not returning. A number must be opened before
// it is used, while .bcomp works from file names and touches no slot.
constexpr std::int64_t kMaxTransfer = 1 << 24;  // bytes one statement reads, shows or fills

// The position is kept here and passed to each read_at and write_at, so reads and writes of one
// file share it. level is the interpreter level that opened the file, which
// close_binary_files_of_level compares.
struct BinaryFile {
  os::File file;
  bool writable = false;
  int level = 0;
  std::int64_t pos = 0;
};

// One element more than kBinaryFiles lets a file number index the array directly; element 0 stays
// empty because file_number refuses 0. A null pointer means that the number is free.
std::array<std::unique_ptr<BinaryFile>, kBinaryFiles + 1>& slots() {
  static std::array<std::unique_ptr<BinaryFile>, kBinaryFiles + 1> s;
  return s;
}

// The comma is optional and at most one is taken, so `.bread 1 X` and `.bread 1, X` read alike.
void skip_comma(Statement& st) {
  skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && st.text[st.pos] == ',') ++st.pos;
}

// Tells whether an optional argument follows. A comma counts as more text, so after it the caller
// goes on to evaluate an expression.
bool more(Statement& st) {
  skip_blanks(st.text, st.pos);
  return st.pos < st.text.size() && st.text[st.pos] != ';';
}

std::int64_t number_argument(Statement& st) {
  skip_comma(st);
  return integer_part(eval_number(st.text, st.pos));
}

// The range is checked on the 64-bit value before the cast, so a huge number cannot wrap round
// into a valid slot.
int file_number(Statement& st) {
  const std::int64_t n = number_argument(st);
  if (n < 1 || n > kBinaryFiles) raise_error(kErrFileNumber, std::to_string(n));
  return static_cast<int>(n);
}

// The reference points into the slot's own object and holds only until that slot is reset.
BinaryFile& open_file(Statement& st) {
  const int n = file_number(st);
  if (!slots()[n]) raise_error(kErrFileNotOpen, std::to_string(n));
  return *slots()[n];
}

BinaryFile& writable_file(Statement& st) {
  BinaryFile& f = open_file(st);
  if (!f.writable) raise_error(kErrFileMode);
  return f;
}

// The upper limit, 16777216, also bounds the buffers that read_bytes and .bset allocate from this
// count. Zero is accepted.
std::int64_t count_argument(Statement& st) {
  const std::int64_t n = number_argument(st);
  if (n < 0 || n > kMaxTransfer) raise_error(kErrBadArguments, std::to_string(n));
  return n;
}

// The buffer is made at full size, then cut to what arrived. With 10 bytes in the file, position 8
// and count 5, the result has 2 bytes and the position becomes 10. A count of 0 skips the read,
// and a failed read raises before the position moves.
std::string read_bytes(BinaryFile& f, std::int64_t count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  const long got = count ? f.file.read_at(f.pos, bytes.data(), bytes.size()) : 0;
  if (got < 0) raise_error(kErrFileOpen);
  bytes.resize(static_cast<std::size_t>(got));
  f.pos += got;
  return bytes;
}

void write_bytes(BinaryFile& f, std::string_view bytes) {
  if (!f.file.write_at(f.pos, bytes.data(), bytes.size())) raise_error(kErrFileOpen);
  f.pos += static_cast<std::int64_t>(bytes.size());
}

// The name is the whole rest of the line, so no further statement can follow on it. The slot is
// filled only once the open has succeeded, which leaves the number free after a failure.
Outcome open_binary(Interpreter& in, Statement& st, os::OpenMode mode) {
  const int n = file_number(st);
  if (slots()[n]) raise_error(kErrFileInUse, std::to_string(n));
  skip_comma(st);
  const std::string name(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  const std::string utf8 = os::internal_to_utf8(name);
  const std::string path = mode == os::OpenMode::create ? os::host_path_literal(utf8) : os::host_path(utf8);
  auto f = std::make_unique<BinaryFile>();
  if (name.empty() || os::is_directory(path) || !f->file.open(path, mode)) raise_error(kErrFileOpen, name);
  f->writable = mode != os::OpenMode::read;
  f->level = in.level_number();
  slots()[n] = std::move(f);
  return Outcome::line_done;
}

Outcome stmt_bopenr(Interpreter& in, Statement& st) { return open_binary(in, st, os::OpenMode::read); }
Outcome stmt_bopenw(Interpreter& in, Statement& st) { return open_binary(in, st, os::OpenMode::create); }
Outcome stmt_bopenrw(Interpreter& in, Statement& st) { return open_binary(in, st, os::OpenMode::read_write); }

// Stores bytes read into a string variable: $strlen their count, $eof yes when none came.
void store_read(const std::string& var, const std::string& bytes, bool wanted) {
  variables().store_string(var, bytes);
  // A count of 0 yields no bytes either, but is not the end of the file: $strlen is then 0 and
  // $eof no. At the real end $strlen is -1. A short read still counts as data.
  const bool at_end = wanted && bytes.empty();
  set_system_int(sv_strlen, at_end ? -1 : static_cast<std::int64_t>(bytes.size()));
  set_system_logical(sv_eof, at_end);
}

std::string variable_argument(Statement& st) {
  skip_comma(st);
  skip_blanks(st.text, st.pos);
  return read_variable_name(st.text, st.pos);
}

// .bread n VAR [, count]: count bytes (default 1) from the position.
Outcome stmt_bread(Interpreter&, Statement& st) {
  BinaryFile& f = open_file(st);
  const std::string var = variable_argument(st);
  const std::int64_t count = more(st) ? count_argument(st) : 1;
  store_read(var, read_bytes(f, count), count > 0);
  return Outcome::line_done;
}

// .babsrd n VAR, position, count: the same from an absolute position.
Outcome stmt_babsrd(Interpreter&, Statement& st) {
  BinaryFile& f = open_file(st);
  const std::string var = variable_argument(st);
  const std::int64_t at = number_argument(st);
  if (at < 0) raise_error(kErrBadArguments, std::to_string(at));
  const std::int64_t count = count_argument(st);
  // Set only after both numbers have passed their checks, so a bad count leaves the old position
  // in place.
  f.pos = at;
  store_read(var, read_bytes(f, count), count > 0);
  return Outcome::line_done;
}

// .bwrite n TEXT: the bytes of the string at the position.
Outcome stmt_bwrite(Interpreter&, Statement& st) {
  BinaryFile& f = writable_file(st);
  skip_comma(st);
  write_bytes(f, eval_string(st.text, st.pos));
  return Outcome::line_done;
}

// .bset n value [, count]: count bytes (default 1) of that value at the position.
Outcome stmt_bset(Interpreter&, Statement& st) {
  BinaryFile& f = writable_file(st);
  const std::int64_t value = number_argument(st);
  if (value < 0 || value > 255) raise_error(kErrBadArguments, std::to_string(value));
  const std::int64_t count = more(st) ? count_argument(st) : 1;
  write_bytes(f, std::string(static_cast<std::size_t>(count), static_cast<char>(value)));
  return Outcome::line_done;
}

// A refused move changes neither the position nor $exstat: from position 10, an offset of -12
// gives -2 and raises. The file's size is not consulted.
void move_to(BinaryFile& f, std::int64_t at) {
  if (at < 0) raise_error(kErrBadArguments, std::to_string(at));
  f.pos = at;
  set_system_int(sv_exstat, at);
}

// .bmove n offset: moves the position by offset; .babsmv n position: to the position.
// $exstat receives the new position.
Outcome stmt_bmove(Interpreter&, Statement& st) {
  BinaryFile& f = open_file(st);
  move_to(f, f.pos + number_argument(st));
  return Outcome::line_done;
}

Outcome stmt_babsmv(Interpreter&, Statement& st) {
  BinaryFile& f = open_file(st);
  move_to(f, number_argument(st));
  return Outcome::line_done;
}

// .bsize n: $exstat the file's size.
Outcome stmt_bsize(Interpreter&, Statement& st) {
  BinaryFile& f = open_file(st);
  set_system_int(sv_exstat, f.file.size());
  return Outcome::line_done;
}

// .bfind n TEXT: the next occurrence of the bytes from the position on; found, the position
// moves to it and $exstat holds it, else $exstat is -1 and the position stays.
Outcome stmt_bfind(Interpreter&, Statement& st) {
  BinaryFile& f = open_file(st);
  skip_comma(st);
  const std::string needle = eval_string(st.text, st.pos);
  if (needle.empty()) raise_error(kErrBadArguments);
  constexpr std::size_t kChunk = 1 << 16;
  std::string window;
  // window_start is the file offset of the window's first byte and read_pos that of the next byte
  // to read; window_start plus the window's length equals read_pos at the top of each round.
  std::int64_t window_start = f.pos, read_pos = f.pos;
  for (;;) {
    std::string chunk(kChunk, '\0');
    const long got = f.file.read_at(read_pos, chunk.data(), chunk.size());
    if (got < 0) raise_error(kErrFileOpen);
    if (got == 0) break;
    read_pos += got;
    window.append(chunk.data(), static_cast<std::size_t>(got));
    if (const std::size_t hit = window.find(needle); hit != std::string::npos) {
      move_to(f, window_start + static_cast<std::int64_t>(hit));
      return Outcome::line_done;
    }
    // Keeps the last needle.size() - 1 bytes, so that a match lying across two reads is found. For
    // a 4-byte needle from offset 0, a full first chunk leaves 3 bytes and window_start 65533; a
    // match at 65534 is then hit 1 of the next window. The minimum covers reads shorter than that
    // tail.
    const std::size_t keep = std::min(window.size(), needle.size() - 1);
    window_start += static_cast<std::int64_t>(window.size() - keep);
    window.erase(0, window.size() - keep);
  }
  set_system_int(sv_exstat, -1);
  return Outcome::line_done;
}

// .bcomp A, B: compares two files by name; $exstat -1 when equal, else the offset of the
// first difference (the shorter one's length when it is the other's beginning).
Outcome stmt_bcomp(Interpreter&, Statement& st) {
  skip_blanks(st.text, st.pos);
  const std::string a = eval_string(st.text, st.pos);
  skip_comma(st);
  const std::string b = eval_string(st.text, st.pos);
  std::string bytes_a, bytes_b;
  if (!os::read_file(os::host_path(os::internal_to_utf8(a)), bytes_a)) raise_error(kErrFileOpen, a);
  if (!os::read_file(os::host_path(os::internal_to_utf8(b)), bytes_b)) raise_error(kErrFileOpen, b);
  std::size_t i = 0;
  while (i < bytes_a.size() && i < bytes_b.size() && bytes_a[i] == bytes_b[i]) ++i;
  // Equal sizes alone do not suffice: "abc" and "abd" stop at i = 2 and give 2. "ab" and "abcd"
  // also give 2, and two empty files give -1.
  set_system_int(sv_exstat, bytes_a.size() == bytes_b.size() && i == bytes_a.size() ? -1 : static_cast<std::int64_t>(i));
  return Outcome::line_done;
}

// .bshow n count (and the h, d, l forms): count bytes from the position on the screen.
// .bshows n count shows them as they are, as a string written to the screen.
Outcome show(Statement& st, ByteForm form, bool raw = false) {
  BinaryFile& f = open_file(st);
  // Taken before read_bytes advances the position, because the dump labels its rows from here.
  const std::int64_t start = f.pos;
  const std::int64_t count = more(st) ? count_argument(st) : 16;
  const std::string bytes = read_bytes(f, count);
  const std::string text = raw ? bytes : format_bytes(bytes, form, start);
  std::size_t from = 0;
  // With `<=` an empty text, or one ending in a newline, still sends a last empty piece to the
  // screen.
  while (from <= text.size()) {
    const std::size_t end = text.find('\n', from);
    const bool last = end == std::string::npos;
    screen::cmd_xyzn(std::string_view(text).substr(from, last ? text.size() - from : end - from));
    if (last) break;
    from = end + 1;
  }
  return Outcome::line_done;
}

Outcome stmt_bshow(Interpreter&, Statement& st) { return show(st, ByteForm::text); }
Outcome stmt_bshowh(Interpreter&, Statement& st) { return show(st, ByteForm::hex); }
Outcome stmt_bshowd(Interpreter&, Statement& st) { return show(st, ByteForm::decimal); }
Outcome stmt_bshowl(Interpreter&, Statement& st) { return show(st, ByteForm::dump); }
Outcome stmt_bshows(Interpreter&, Statement& st) { return show(st, ByteForm::text, true); }

// .bclose n, or .bclose alone for every binary file.
Outcome stmt_bclose(Interpreter&, Statement& st) {
  if (!more(st)) {
    close_binary_files_of_level(-1);
    return Outcome::next;
  }
  const int n = file_number(st);
  if (!slots()[n]) raise_error(kErrFileNotOpen, std::to_string(n));
  slots()[n].reset();
  return Outcome::next;
}

// Codes from 128 up pass unchanged; the unsigned parameter keeps them from comparing as negative
// and turning into dots.
char shown(unsigned char c) { return c < 32 || c == 127 ? '.' : static_cast<char>(c); }

}  // namespace

std::string format_bytes(std::string_view bytes, ByteForm form, std::int64_t offset) {
  std::string out;
  char buf[32];
  switch (form) {
    case ByteForm::text:
      for (unsigned char c : bytes) out += shown(c);
      return out;
    case ByteForm::hex:
    case ByteForm::decimal:
      for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        std::snprintf(buf, sizeof buf, form == ByteForm::hex ? "%02X" : "%u", c);
        out += buf;
      }
      return out;
    case ByteForm::dump:
      // Each row holds 16 bytes, and missing ones are padded with three blanks so that the text
      // column lines up. For 18 bytes at offset 32 the rows are labelled 00000020 and 00000030,
      // the second with 14 pads.
      for (std::size_t row = 0; row < bytes.size(); row += 16) {
        if (row) out += '\n';
        std::snprintf(buf, sizeof buf, "%08llX ", static_cast<unsigned long long>(offset + static_cast<std::int64_t>(row)));
        out += buf;
        const std::string_view part = bytes.substr(row, 16);
        for (std::size_t i = 0; i < 16; ++i) {
          if (i < part.size()) std::snprintf(buf, sizeof buf, " %02X", static_cast<unsigned char>(part[i]));
          out += i < part.size() ? buf : "   ";
        }
        out += "  ";
        for (unsigned char c : part) out += shown(c);
      }
      return out;
  }
  return out;
}

// A negative level closes every file; otherwise those opened at that level or deeper go, so 2
// closes files of levels 2 and 3 and keeps those of level 1.
void close_binary_files_of_level(int level) {
  for (auto& f : slots())
    if (f && (level < 0 || f->level >= level)) f.reset();
}

namespace {

constexpr StatementEntry kStatements[] = {
    {Kw::bopenr, stmt_bopenr},
    {Kw::bopenw, stmt_bopenw},
    {Kw::bopenrw, stmt_bopenrw},
    {Kw::bread, stmt_bread},
    {Kw::bwrite, stmt_bwrite},
    {Kw::bmove, stmt_bmove},
    {Kw::bshow, stmt_bshow},
    {Kw::bshowh, stmt_bshowh},
    {Kw::bshowd, stmt_bshowd},
    {Kw::bshowl, stmt_bshowl},
    {Kw::bclose, stmt_bclose},
    {Kw::bshows, stmt_bshows},
    {Kw::bsize, stmt_bsize},
    {Kw::bfind, stmt_bfind},
    {Kw::bcomp, stmt_bcomp},
    {Kw::bset, stmt_bset},
    {Kw::babsrd, stmt_babsrd},
    {Kw::babsmv, stmt_babsmv},
};

}  // namespace

// The result only refers to kStatements through a span, which stays valid because the array has
// static storage.
Tables binary_file_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
