// program_file.h — one program as the statement interpreter runs it: its tokenised lines
// (from a source file or a compiled one, the same either way), their line numbers, labels
// and file offsets, and what the interpreter remembers about each line.
//
// A source program is read as it runs: a line is read (its conditional section decided,
// its include opened) when the statement loop or a scan first asks for it, and kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/value/expr_value.h"
#include "lang/compile/label_table.h"
#include "lang/compile/program_lookup.h"
#include "lang/vm/statement_plan.h"
#include "lang/compile/tokenised_line.h"
#include "lang/value/variables.h"

namespace telun::lang {


// What a handler learnt about its statement's text on its first run, kept for the next
// runs of the same stored text (each handler fills only what it uses).
struct StatementMemo {
  bool known = false;
  std::uint32_t end = 0;       // where the handler's part of the text ends
  std::uint32_t branch = 0;    // .if: where the text after " .else" starts (0: no .else)
  std::uint8_t shape = 0;      // the handler's own reading of the rest of the text
  // .if/.do: the condition read once from cond_start; its text starts at cond_open.
  bool cond_known = false;
  std::uint32_t cond_start = 0, cond_open = 0;
  std::string name;            // a variable the statement names
  VarSlot slot;                // where that variable was last found
  // .goto: where its label led when last resolved, in which label scope (see label_scope).
  std::uint32_t jump_scope = UINT32_MAX, jump_line = 0, jump_column = 0;
};

// A statement start on a line whose class and code were already found.
struct CachedStatement {
  std::uint32_t pos = 0;    // where the statement starts (blanks skipped)
  std::uint32_t from = UINT32_MAX;  // where the loop last met it (before the blanks)
  std::uint32_t args = 0;   // first byte after its keyword
  std::uint8_t cls = 0, code = 0;
  Handler handler = nullptr;  // the handler of cls and code
  Prepared expr;            // the statement's expression, parsed on its first run
  StatementMemo memo;
  PlanStep step;            // its planned step, once its family made one
};

// At most this many statements of one line keep their classification; the vector is
// reserved to it so that a handler's pointer into it stays valid.
inline constexpr std::size_t kCachedStatements = 8;

// Facts about a line's stored text that decide how it is fetched.
enum LineMark : std::uint8_t {
  mark_skipped = 1,     // not run: an empty or text line, or a control character first
  mark_continues = 2,   // ends with two backslashes: joined with the next line
  mark_apostrophe = 4,  // holds an apostrophe: substitution may change it
};

struct RunLine {
  TokenisedLine line;
  int read_error = 0;        // reading this line failed: the error it raises when run        // class, code and argument text (text lines: the text)
  std::string label;         // source programs: the label at the start of the line
  std::uint32_t offset = 0;  // position of the line in its file
  int number = 0;            // line number counted from 1
  std::int32_t match = -1;   // .do/.rep: index of the line after its .end_do (-1 unknown)
  bool local = false;        // inside a subroutine body (its label is local to it)
  std::uint8_t marks = 0;    // LineMark bits
  std::vector<CachedStatement> statements;  // statements after `;` or a condition
  Handler head_handler = nullptr;  // the first statement's handler, found on its first run
  // Set once the stored first statement was classified as an ordinary keyword statement
  // (not a brace, not a quoted program name): the loop then runs it straight from here.
  bool head_plain = false;
  std::uint32_t head_start = 0;  // where the first statement's text starts (blanks skipped)
  Prepared head_expr;        // the first statement's expression, parsed on its first run
  StatementMemo head_memo;
  PlanStep head_step;        // the first statement's planned step
  // A subroutine header: its parameter names, read on the first call that found them well formed.
  std::vector<std::string> params;
  bool params_kept = false;
  // The header a subroutine call on this line found last (source programs): the name called,
  // the label scope it was looked up in and the header's line.
  std::string call_name;
  std::uint32_t call_scope = 0;
  std::size_t call_header = SIZE_MAX;
  bool command() const { return line.kind == LineKind::command; }
  // The kept statement the statement loop met at text position from last time (null: none).
  CachedStatement* kept_at(std::size_t from) {
    for (auto& c : statements)
      if (c.from == from) return &c;
    return nullptr;
  }
};

// Sets the marks of a line from its text.
void mark_line(RunLine& line);

// Lines in chunks, so that a line keeps its address while more are read.
class LineStore {
 public:
  std::size_t size() const { return size_; }
  RunLine& operator[](std::size_t i) { return chunks_[i >> kShift][i & kMask]; }
  const RunLine& operator[](std::size_t i) const { return chunks_[i >> kShift][i & kMask]; }
  void push_back(RunLine&& line);

 private:
  static constexpr std::size_t kShift = 4, kMask = (std::size_t{1} << kShift) - 1;
  std::vector<std::unique_ptr<RunLine[]>> chunks_;
  std::size_t size_ = 0;
};

class ProgramSource;

// A line index past every line: a jump there ends the program.
inline constexpr std::size_t kPastEnd = SIZE_MAX;

class Program {
 public:
  Program();
  ~Program();
  // Finds and reads a program along the search path (the lookup rules of program files);
  // nullptr when there is none. A damaged compiled file is run-time error 106.
  static std::unique_ptr<Program> open(std::string_view name, bool prefer_compiled);
  // A source program from bytes (command lines, tests, the benchmark).
  static std::unique_ptr<Program> from_source(std::string name, std::string bytes);
  // The terminal device "TI:": lines are appended as the user types them.
  static std::unique_ptr<Program> terminal();

  const std::string& name() const { return name_; }
  // The name of the file it was read from (main.cmd, main.crt); the program name for a
  // program that has no file (a command line, the terminal).
  const std::string& file_name() const { return file_name_.empty() ? name_ : file_name_; }
  bool compiled() const { return compiled_; }
  bool is_terminal() const { return terminal_; }

  // Whether line `index` exists, reading the source on to it when needed.
  bool has_line(std::size_t index) { return index < lines_.size() || read_more(index); }
  // The lines read so far (a source may have more).
  std::size_t line_count() const { return lines_.size(); }
  RunLine& line(std::size_t index) { return lines_[index]; }
  void append_line(std::string_view text);  // a typed line, tokenised here

  // The line holding a file offset, and the column of the offset in its argument text.
  bool locate_offset(std::uint32_t offset, std::size_t& index, std::size_t& column) const;
  const LabelTable& labels() const { return labels_; }

 private:
  std::string name_;
  std::string file_name_;
  bool compiled_ = false;
  bool terminal_ = false;
  bool read_more(std::size_t index);
  void add_line(RunLine&& line);
  void number_compiled_lines();

  LineStore lines_;
  LabelTable labels_;
  std::unique_ptr<ProgramSource> source_;  // a source program not read to its end yet
  bool in_body_ = false;                   // the last line read lies in a subroutine body
  struct ReadError { int number; std::string detail; int line; };
  std::vector<ReadError> read_errors_;     // reported by the reader, not yet made lines
};

// A statement text again from a tokenised command (the keyword of its class and code, then
// the arguments), for joining continued lines.
std::string statement_text(const TokenisedLine& line);

}  // namespace telun::lang
