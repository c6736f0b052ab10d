// user_files.cpp — user file numbers 1..25: opening, line reading and writing, closing.
#include "lib/families.h"
#include "lib/user_files.h"

#include <array>
#include <memory>

#include "lib/binary_files.h"
#include "lib/thread_blocks.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/statement_plan.h"
#include "lang/value/expr_value.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/kamenicky.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

enum class Encoding { internal, utf8, utf16, kamenicky };
enum class Mode { read, write };

struct UserFile {
  Mode mode = Mode::read;
  Encoding encoding = Encoding::internal;
  // The interpreter's level number when the file was opened; close_user_files_of_level compares
  // against it to choose which files to close.
  int level = 0;
  os::File file;
  std::string data;        // read: the whole file as internal text lines; write: unflushed bytes
  std::size_t pos = 0;     // read position in data
  bool console = false;    // standard output or error: each line is written at once
};

// The console device names of the programs: CON (standard output, or standard input when
// read), CONOUT$, CONERR$ (standard error) and CONIN$, with or without a closing colon, in
// any case. The descriptor, or -1 for another name.
int console_descriptor(std::string_view name, Mode mode) {
  std::string n = lower_copy(name);
  // One closing colon is dropped, so "CON:" and "con" both end up as "con".
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n == "con") return mode == Mode::read ? 0 : 1;
  // A device asked for in the direction it does not have gives -1, and open_file then treats the
  // name as an ordinary path.
  if (n == "conout$") return mode == Mode::read ? -1 : 1;
  if (n == "conerr$") return mode == Mode::read ? -1 : 2;
  if (n == "conin$") return mode == Mode::read ? 0 : -1;
  return -1;
}

// Lines collect in memory up to this many bytes, so a program writing many short lines does not
// cause a disk write for each. The size is tested after a line is added, so the buffer can pass it
// by part of a line.
constexpr std::size_t kFlushSize = 64 * 1024;

// Indexed directly by file number, hence the extra element: index 0 stays unused because
// read_file_number rejects 0. A null pointer means the number is free.
std::array<std::unique_ptr<UserFile>, kUserFiles + 1>& slots() {
  static std::array<std::unique_ptr<UserFile>, kUserFiles + 1> s;
  return s;
}

int read_file_number(Statement& st) {
  skip_blanks(st.text, st.pos);
  std::int64_t v = 0;
  if (st.pos < st.text.size() && st.text[st.pos] >= '0' && st.text[st.pos] <= '9') {
    // Stopping once v reaches 1000 keeps a long run of digits from overflowing. "12345" is read as
    // 1234, which the range check below refuses just as it would the full number.
    while (st.pos < st.text.size() && st.text[st.pos] >= '0' && st.text[st.pos] <= '9' && v < 1000)
      v = v * 10 + (st.text[st.pos++] - '0');
  } else {
    // Anything that does not start with a digit is evaluated as an expression. A decimal result is
    // cut, not rounded: v = 37 with places = 1 gives 37 / 10 = 3.
    const Num n = eval_number(st.text, st.pos);
    v = n.is_real() ? static_cast<std::int64_t>(n.d) : static_cast<std::int64_t>(n.v / pow10(n.places));
  }
  // Callers index slots() with the result unchecked, so the range has to be enforced here.
  if (v < 1 || v > kUserFiles) raise_error(kErrFileNumber, std::to_string(v));
  return static_cast<int>(v);
}

// The common check for .read and .write: the number must be open, and open in the wanted
// direction. The reference is valid until the slot is closed.
UserFile& open_slot(int n, Mode mode) {
  auto& f = slots()[n];
  if (!f) raise_error(kErrFileNotOpen, std::to_string(n));
  if (f->mode != mode) raise_error(kErrFileMode, std::to_string(n));
  return *f;
}

void flush(UserFile& f) {
  if (f.mode != Mode::write || f.data.empty()) return;
  if (!f.file.append(f.data.data(), f.data.size())) {
    // The bytes are dropped before the error is raised; otherwise the next flush, such as the one
    // at closing, would try the same bytes again.
    f.data.clear();
    raise_error(kErrFileOpen);
  }
  f.data.clear();
}

// Bytes of a file as internal text (byte order marks select UTF-8 / UTF-16).
std::string decode_text(const std::string& bytes, Encoding enc) {
  std::string_view b = bytes;
  // Handled before the byte order marks are looked at, because in this encoding those byte values
  // are ordinary characters and must be converted like the rest.
  if (enc == Encoding::kamenicky) {
    std::string out(b);
    for (char& c : out) c = static_cast<char>(screen::kamenicky_to_internal(static_cast<std::uint8_t>(c)));
    return out;
  }
  // A mark overrides the encoding the statement asked for, so .openr also reads marked UTF-8 and
  // UTF-16 files. Without a mark, the internal encoding returns the bytes unchanged.
  if (b.starts_with("\xEF\xBB\xBF")) return os::utf8_to_internal(b.substr(3), true);
  const bool le = b.starts_with("\xFF\xFE"), be = b.starts_with("\xFE\xFF");
  if (le || be || enc == Encoding::utf16) {
    if (le || be) b.remove_prefix(2);
    std::string utf8;
    // Takes two bytes at a time; an odd last byte is ignored. UTF-16 without a mark is taken as
    // little-endian, since be is then false.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
      const unsigned lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
      char32_t c = be ? (lo << 8 | hi) : (hi << 8 | lo);
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
        const unsigned lo2 = static_cast<unsigned char>(b[i + 2]), hi2 = static_cast<unsigned char>(b[i + 3]);
        const char32_t c2 = be ? (lo2 << 8 | hi2) : (hi2 << 8 | lo2);
        // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra step of i then passes over the second unit.
        c = 0x10000 + ((c - 0xD800) << 10) + (c2 - 0xDC00);
        i += 2;
      }
      os::append_utf8(utf8, c);
    }
    return os::utf8_to_internal(utf8, true);
  }
  if (enc == Encoding::utf8) return os::utf8_to_internal(b, true);
  return bytes;
}

// Converts one piece of text for writing and adds no byte order mark; open_file puts the UTF-16
// mark at the start of a new file.
std::string encode_text(std::string_view internal, Encoding enc) {
  if (enc == Encoding::internal) return std::string(internal);
  if (enc == Encoding::kamenicky) {
    std::string out(internal);
    for (char& c : out) c = static_cast<char>(screen::internal_to_kamenicky(static_cast<std::uint8_t>(c)));
    return out;
  }
  const std::string utf8 = os::internal_to_utf8(internal);
  if (enc == Encoding::utf8) return utf8;
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = os::decode_utf8(utf8, i);
    if (c == 0xFFFFFFFF) c = '?';
    // Low byte first, to agree with the FF FE mark that open_file writes.
    auto unit = [&](unsigned u) { out += static_cast<char>(u & 0xFF), out += static_cast<char>(u >> 8); };
    if (c >= 0x10000) {
      c -= 0x10000;
      // The reverse of the joining in decode_text: 0x1F600 less 0x10000 is 0xF600, which splits
      // into D83D and DE00.
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// The shared body of the open statements. The slot is filled as the last step, so an error raised
// on the way leaves the number free and the half-opened file is released with f.
Outcome open_file(Interpreter& in, Statement& st, Mode mode, bool append, Encoding enc) {
  const int n = read_file_number(st);
  if (slots()[n]) raise_error(kErrFileInUse, std::to_string(n));
  const std::string name(rest_trimmed(st.text, st.pos));
  // The name runs to the end of the line, so the whole text is used up and the outcome is
  // line_done: no further statement can follow on this line.
  st.pos = st.text.size();
  const std::string path = mode == Mode::read || append ? os::host_path(os::internal_to_utf8(name))
                                                        : os::host_path_literal(os::internal_to_utf8(name));
  auto f = std::make_unique<UserFile>();
  f->mode = mode;
  f->encoding = enc;
  f->level = in.level_number();
  // Device names are tested before the path is used, so a file on disk named like a device cannot
  // be reached by that plain name.
  if (const int fd = console_descriptor(name, mode); fd >= 0) {
    f->console = true;
    if (mode == Mode::read) {
      std::string bytes;
      if (!os::read_descriptor(fd, bytes)) raise_error(kErrFileOpen, name);
      f->data = decode_text(bytes, enc);
    } else if (!f->file.open_descriptor(fd)) {
      raise_error(kErrFileOpen, name);
    }
  } else if (mode == Mode::read) {
    std::string bytes;
    if (name.empty() || os::is_directory(path) || !os::read_file(path, bytes)) raise_error(kErrFileOpen, name);
    f->data = decode_text(bytes, enc);
  } else {
    // Has to be found out before the open below, which may create the file. An existing file of
    // size 0 counts as new, so it still receives its mark.
    const bool existed = append && os::file_exists(path) && os::file_size(path).value_or(0) > 0;
    if (name.empty() || !f->file.open(path, append ? os::OpenMode::append : os::OpenMode::create))
      raise_error(kErrFileOpen, name);
    // The mark waits in the buffer like any text, so a file opened and closed without a single
    // .write still gets it.
    if (enc == Encoding::utf16 && !existed) f->data = "\xFF\xFE";
  }
  slots()[n] = std::move(f);
  return Outcome::line_done;
}

// Statement handlers share one signature with no room for options, so each keyword has its own
// small function that fixes the direction, appending and encoding for open_file.
Outcome stmt_open(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, false, Encoding::internal); }
Outcome stmt_opena(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, true, Encoding::internal); }
Outcome stmt_openr(Interpreter& in, Statement& st) { return open_file(in, st, Mode::read, false, Encoding::internal); }
Outcome stmt_open8(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, false, Encoding::utf8); }
Outcome stmt_opena8(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, true, Encoding::utf8); }
Outcome stmt_openr8(Interpreter& in, Statement& st) { return open_file(in, st, Mode::read, false, Encoding::utf8); }
Outcome stmt_open16(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, false, Encoding::utf16); }
Outcome stmt_opena16(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, true, Encoding::utf16); }
Outcome stmt_openr16(Interpreter& in, Statement& st) { return open_file(in, st, Mode::read, false, Encoding::utf16); }
// Kamenický (code page 1) text: .openk writes, .openak appends, .openl reads.
Outcome stmt_openk(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, false, Encoding::kamenicky); }
Outcome stmt_openak(Interpreter& in, Statement& st) { return open_file(in, st, Mode::write, true, Encoding::kamenicky); }
Outcome stmt_openl(Interpreter& in, Statement& st) { return open_file(in, st, Mode::read, false, Encoding::kamenicky); }

Outcome stmt_write(Interpreter&, Statement& st) {
  const int n = read_file_number(st);
  UserFile& f = open_slot(n, Mode::write);
  skip_blanks(st.text, st.pos);
  std::string text;
  // With nothing after the number, text stays empty and the statement writes a bare line end.
  if (st.pos < st.text.size()) text = eval_string(st.text, st.pos);
  // The line end is encoded together with the text, so in UTF-16 it also takes two bytes per
  // character.
  f.data += encode_text(text + (f.console ? "\n" : "\r\n"), f.encoding);
  if (f.data.size() >= kFlushSize || f.console) flush(f);
  return Outcome::next;
}

Outcome stmt_read(Interpreter&, Statement& st) {
  const int n = read_file_number(st);
  UserFile& f = open_slot(n, Mode::read);
  skip_blanks(st.text, st.pos);
  const std::string name = read_variable_name(st.text, st.pos);
  VariableArea& area = variables();
  // The end is reported by the read after the last line, not by the one that returns it. Length -1
  // tells this case from an empty line, whose length is 0.
  if (f.pos >= f.data.size()) {
    area.store_string(name, "");
    set_system_int(sv_strlen, -1);
    set_system_logical(sv_eof, true);
    return Outcome::next;
  }
  std::size_t end = f.data.find('\n', f.pos);
  // A last line without a line end is still returned. With "a\r\nb" the first read leaves pos at
  // 3, the second returns "b" and sets pos to 5, past the size of 4, and the third reports the
  // end.
  if (end == std::string::npos) end = f.data.size();
  std::string_view line = std::string_view(f.data).substr(f.pos, end - f.pos);
  f.pos = end + 1;
  if (line.ends_with('\r')) line.remove_suffix(1);
  area.store_string(name, line);
  set_system_int(sv_strlen, static_cast<std::int64_t>(line.size()));
  set_system_logical(sv_eof, false);
  return Outcome::next;
}

Outcome stmt_close(Interpreter&, Statement& st) {
  skip_blanks(st.text, st.pos);
  // Without a number every user file is closed, the binary ones included.
  if (st.pos >= st.text.size() || st.text[st.pos] == ';') {
    close_user_files_of_level(-1);
    return Outcome::next;
  }
  const int n = read_file_number(st);
  auto& f = slots()[n];
  if (!f) raise_error(kErrFileNotOpen, std::to_string(n));
  // Taken out of the slot before flushing, so the number is free again even when the flush raises
  // an error.
  std::unique_ptr<UserFile> closing = std::move(f);
  flush(*closing);
  return Outcome::next;
}

Outcome stmt_testfile(Interpreter&, Statement& st) {
  if (threads::collecting_block()) {  // the block's dispatcher tests the file
    threads::collect_line(threads::collected_text(st.cls, st.code, rest_trimmed(st.text, st.pos)));
    return Outcome::line_done;
  }
  const std::string name(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  const std::string path = os::host_path(os::internal_to_utf8(name));
  // Stays -1 for a missing file or an empty name, which no combination of the attribute bits can
  // equal.
  std::int64_t bits = -1;
  if (!name.empty() && os::file_exists(path)) {
    // Attribute bits as the programs know them: 1 read-only, 16 directory, 32 archive.
    bits = os::is_directory(path) ? 16 : 32;
    os::File probe;
    // Read-only is found by trying to open for reading and writing; any failure counts. A plain
    // file that refuses gives 32 | 1 = 33. Directories are not tried.
    if (!os::is_directory(path) && !probe.open(path, os::OpenMode::read_write)) bits |= 1;
  }
  set_system_int(sv_exstat, bits);
  return Outcome::line_done;
}

}  // namespace

void close_user_files_of_level(int level) {
  close_binary_files_of_level(level);
  for (auto& f : slots()) {
    // Level 2 closes the files of levels 2, 3 and deeper and keeps those of level 1; a negative
    // level skips the comparison and takes them all.
    if (!f || (level >= 0 && f->level < level)) continue;
    std::unique_ptr<UserFile> closing = std::move(f);
    // Caught for each file separately, so one failed flush does not keep the remaining files open.
    try {
      flush(*closing);
    } catch (const RunError&) {
      // The program is ending; a file that cannot take its last lines is closed as it is.
    }
  }
}

namespace {

// The handlers are local to this source, so a keyword reaches its handler through its row here; a
// new statement needs both.
constexpr StatementEntry kStatements[] = {
    {Kw::open, stmt_open},
    {Kw::opena, stmt_opena},
    {Kw::openr, stmt_openr},
    {Kw::open8, stmt_open8},
    {Kw::opena8, stmt_opena8},
    {Kw::openr8, stmt_openr8},
    {Kw::open16, stmt_open16},
    {Kw::opena16, stmt_opena16},
    {Kw::openr16, stmt_openr16},
    {Kw::openk, stmt_openk},
    {Kw::openak, stmt_openak},
    {Kw::openl, stmt_openl},
    {Kw::write, stmt_write, plan_command},
    {Kw::read, stmt_read},
    {Kw::close, stmt_close},
    {Kw::testfile, stmt_testfile},
};

}  // namespace

Tables user_file_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
