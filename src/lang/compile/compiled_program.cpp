// compiled_program.cpp — decoding and checking compiled files, and reading their lines.
#include "lang/compile/compiled_program.h"

#include <algorithm>
#include <string_view>

#include "lang/compile/compiled_codec.h"
#include "lang/compile/keyword_ids.h"
#include "lang/compile/keywords.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// The largest offset the three bytes of a jump target can hold; from_file_bytes refuses a longer
// image.
constexpr std::size_t kMaxOffset = 0xFFFFFF;

}  // namespace

// Builds the file image: four bytes of label table length, the label table, then the code. The
// form decides how these bytes are disguised; key matters only for .cmp.
std::string CompiledProgram::encode(const LabelTable& labels, const std::string& code, CompiledForm form,
                                    std::uint16_t key) {
  const std::size_t n = labels.stored_size();
  std::string out;
  out.reserve(4 + n + code.size() + 3);
  // Low byte first: a length of 300 is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  labels.append_stored(out);
  out += code;
  if (form == CompiledForm::cmp) {
    scramble_cmp(out, key);
    // Added after scrambling, because the reader needs the key before it can decode the rest. Key
    // 0x1234 gives the trailer 34 12 02.
    out += static_cast<char>(key & 0xFF);
    out += static_cast<char>(key >> 8);
    out += static_cast<char>(kCmpTrailerMark);
  } else {
    transform_crt(out);
  }
  return out;
}

// Undoes encode and checks the frame before anything is read from it; a damaged file raises
// kErrBadCompiled.
CompiledProgram CompiledProgram::from_file_bytes(std::string bytes, CompiledForm form) {
  CompiledProgram p;
  if (form == CompiledForm::cmp) {
    // Room for the length field and the trailer; the size test must come first, as back() needs a
    // non-empty string.
    if (bytes.size() < 4 + 3 || static_cast<unsigned char>(bytes.back()) != kCmpTrailerMark)
      raise_error(kErrBadCompiled, "trailer");
    const auto key = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[bytes.size() - 3]) |
                                                static_cast<unsigned char>(bytes[bytes.size() - 2]) << 8);
    // The trailer was never scrambled, so it has to go before the body is decoded.
    bytes.resize(bytes.size() - 3);
    scramble_cmp(bytes, key);
  } else {
    untransform_crt(bytes);
  }
  if (bytes.size() < 4 || bytes.size() > kMaxOffset) raise_error(kErrBadCompiled, "size");
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::uint32_t n = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  // Compared by subtraction, since 4 + n could wrap around for a huge n. The size is at least 4
  // here.
  if (n > bytes.size() - 4) raise_error(kErrBadCompiled, "label table");
  p.code_start_ = 4 + n;
  auto labels = LabelTable::parse(std::string_view(bytes).substr(4, n), p.code_start_,
                                  static_cast<std::uint32_t>(bytes.size()));
  if (!labels) raise_error(kErrBadCompiled, "label table");
  p.labels_ = std::move(*labels);
  // The header stays in the image, so offsets count from the start of the file. The move comes
  // last because the label table is parsed from these bytes.
  p.image_ = std::move(bytes);
  return p;
}

CompiledProgram CompiledProgram::load(const std::string& host_path) {
  std::string bytes;
  if (!os::read_file(host_path, bytes)) raise_error(kErrFileNotFound, host_path);
  // Only the file name decides the form; a name without the .crt ending is read as .cmp.
  const bool crt = host_path.size() >= 4 && begins_with_word(host_path.substr(host_path.size() - 4), ".crt");
  return from_file_bytes(std::move(bytes), crt ? CompiledForm::crt : CompiledForm::cmp);
}

CompiledCursor::CompiledCursor(const CompiledProgram& program)
    : program_(program), pos_(program.code_start()) {}

void CompiledCursor::seek(std::uint32_t offset) {
  // An offset before the code goes to the first line, one past the end to the end, where next
  // returns false.
  pos_ = offset < program_.code_start() ? program_.code_start() : std::min(offset, program_.size());
  // Block state is not restored, so the line at the offset is read as an ordinary program line.
  state_ = State::normal;
}

// Decodes the line at pos_ and moves behind its end byte; false means the end of the program. How
// the bytes are read depends on state_, which earlier lines have set.
bool CompiledCursor::next(TokenisedLine& line) {
  const std::string& image = program_.image();
  const std::size_t size = image.size();
  if (pos_ >= size) return false;
  // Unsigned, because with a signed char bytes from 0x80 up would be negative and pass the test
  // for commands below 32.
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(image[i]); };
  std::size_t p = pos_;
  const unsigned char first = at(p);
  // Raw rows are left out: commands among them are still recognised by their first byte.
  const bool text_state = state_ != State::normal && state_ != State::raw_rows;
  bool command = first < 32 && first != kLineEnd;
  if (text_state) {
    // Block text, up to its closing marker line.
    command = (state_ == State::data && first == kDataBlockMarker && p + 2 < size && at(p + 1) == 0 &&
               at(p + 2) == kLineEnd) ||
              (state_ == State::module && first == 0 && p + 2 < size && at(p + 1) == kPercentLine &&
               at(p + 2) == kLineEnd);
  }
  line = TokenisedLine{};
  if (command) {
    if (p + 1 >= size) raise_error(kErrBadCompiled, "line");
    line.kind = LineKind::command;
    line.cls = first;
    line.code = at(p + 1);
    p += 2;
    if (is_resolved_jump(line.cls)) {
      if (p + 3 > size) raise_error(kErrBadCompiled, "jump");
      // Low byte first: 10 27 00 is offset 10000. A target equal to the size is allowed and means
      // the end of the program.
      line.target = at(p) | at(p + 1) << 8 | static_cast<std::uint32_t>(at(p + 2)) << 16;
      if (line.target < program_.code_start() || line.target > size) raise_error(kErrBadCompiled, "jump");
      // The target must be skipped before the search for the line end, as one of its bytes may
      // equal kLineEnd.
      p += 3;
    }
  } else {
    line.kind = first == kLineEnd ? LineKind::empty : LineKind::text;
  }
  const std::size_t args = p;
  while (p < size && at(p) != kLineEnd) {
    // A wide-character group is copied whole: its code bytes may be 0x7F.
    p += (at(p) == os::kWideEscape1 && p + 3 < size && at(p + 1) == os::kWideEscape2) ? 4 : 1;
  }
  if (p >= size) raise_error(kErrBadCompiled, "line end");
  line.args.assign(image, args, std::min(p, size) - args);
  if (line.kind == LineKind::text && state_ == State::normal && line.args.empty()) line.kind = LineKind::empty;
  pos_ = static_cast<std::uint32_t>(p + 1);
  // The new state applies from the next line on; this one was read under the old state.
  enter_after(line);
  return true;
}

// Tracks which block the cursor is in. Most cases return at once, as a line inside a block or
// closing it opens nothing new; raw rows are the exception.
void CompiledCursor::enter_after(const TokenisedLine& line) {
  switch (state_) {
    case State::data:
    case State::module:
      // In these two states next marks only the closing marker as a command.
      if (line.kind == LineKind::command) state_ = State::normal;
      return;
    case State::table:
      if (begins_with_word(line.args, ".etb")) state_ = State::normal;
      return;
    case State::print_list:
      if (begins_with_word(line.args, ".epl")) state_ = State::normal;
      return;
    case State::menu: {
      std::string_view t = line.args;
      while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
      if (t.starts_with('$')) state_ = State::normal;
      return;
    }
    case State::raw_rows:
      if (line.kind != LineKind::command) return;
      // Commands that belong to the rows keep the state.
      if (command_traits(line.cls, line.code).raw_rows) return;
      state_ = State::normal;
      // No return here: the command that ends the rows may itself open a block, so it is examined
      // below.
      break;
    case State::normal:
      break;
  }
  if (line.kind != LineKind::command) return;
  // Code 0 is the closing marker, so only other codes open a data block.
  if (line.cls == kDataBlockMarker && line.code != 0) {
    state_ = State::data;
    return;
  }
  // A macro's body is stored as commands: it needs no state of its own.
  switch (command_traits(line.cls, line.code).opens) {
    case Opens::module: state_ = State::module; break;
    case Opens::table: state_ = State::table; break;
    case Opens::print_list: state_ = State::print_list; break;
    case Opens::menu: state_ = State::menu; break;
    case Opens::raw_rows: state_ = State::raw_rows; break;
    case Opens::macro: case Opens::data: case Opens::nothing: break;
  }
}

}  // namespace telun::lang
