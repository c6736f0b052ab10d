// program_file.h — one program file as the statement interpreter runs it: its lines (source
// text, or compiled lines with their class and code bytes), labels and jump offsets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace telun::lang {

enum class ProgramKind { source, crt, cmp, terminal };

// A statement start on a line whose class and code were already found (source lines are
// looked up once; the result is kept with the line).
struct CachedStatement {
  std::uint32_t pos = 0;    // where the statement starts (blanks skipped)
  std::uint32_t args = 0;   // first byte after its keyword
  std::uint8_t cls = 0, code = 0;
};

struct ProgramLine {
  std::string text;          // source: the line; compiled: class, code and argument text
  std::uint32_t offset = 0;  // compiled: file offset of the line's first byte
  int number = 0;            // line number counted from 1
  bool raw = false;          // compiled data line stored without class bytes
  std::int32_t match = -2;   // .do/.rep: index of the line after its .end_do (-2 unknown, -1 none)
  std::vector<CachedStatement> statements;
};

// A label of a compiled program's label table.
struct LabelEntry {
  std::string name;
  std::uint8_t flags = 0;   // 1 alone on its line, 2 local, 4 subroutine header, 8 end of subroutine
  int line = 0;
  std::uint32_t offset = 0;
};
inline constexpr std::uint8_t kLabelAlone = 1, kLabelLocal = 2, kLabelHeader = 4, kLabelEndCall = 8;

class Program {
 public:
  // Finds and reads a program: the name as given, then along the search path; without an
  // extension .cmd, .prj, .prg, .cmp are tried (.cmp first when prefer_compiled). nullptr
  // when nothing can be read; a compiled file that is damaged is run-time error 106.
  static std::unique_ptr<Program> open(std::string_view name, bool prefer_compiled);
  // From bytes (tests, the benchmark): kind gives how to read them.
  static std::unique_ptr<Program> from_bytes(std::string name, ProgramKind kind, std::string bytes);
  // The terminal device "TI:": lines are appended as the user types them.
  static std::unique_ptr<Program> terminal();

  const std::string& name() const { return name_; }
  ProgramKind kind() const { return kind_; }
  bool compiled() const { return kind_ == ProgramKind::crt || kind_ == ProgramKind::cmp; }

  std::size_t line_count() const { return lines_.size(); }
  ProgramLine& line(std::size_t index) { return lines_[index]; }
  void append_line(std::string text);  // terminal input

  // Compiled: the line holding a file offset, and the column of the offset inside it.
  bool locate_offset(std::uint32_t offset, std::size_t& index, std::size_t& column) const;
  const std::vector<LabelEntry>& labels() const { return labels_; }

  // Source: the label that starts line index ("" when none), with its column after `:`.
  const std::string& label_at(std::size_t index, std::size_t* after_colon = nullptr);

 private:
  void split_compiled(std::string_view code, std::uint32_t base);
  void index_labels();

  std::string name_;
  ProgramKind kind_ = ProgramKind::source;
  std::vector<ProgramLine> lines_;
  std::vector<LabelEntry> labels_;
  std::vector<std::string> source_labels_;
  std::vector<std::uint32_t> label_columns_;
  bool labels_indexed_ = false;
};

// Reads a label at the start of text: blanks, `.`, name, `:`. Returns the lower-case name
// ("" when the text does not start with one) and the column after the colon.
std::string read_label(std::string_view text, std::size_t* after_colon = nullptr);

}  // namespace telun::lang
