// tokeniser.h — turns source lines into tokenised lines: comments, labels, keywords and the
// block constructs (data blocks, tables, print lists, macros, module parameters, menus).
//
// The compiler and the source-program reader run the same tokeniser, so a program read
// from its source and from its compiled file yields the same lines (jumps aside).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/compile/tokenised_line.h"

namespace telun::lang {

// Where a label entry points.
enum class LabelTarget {
  next_line,       // the line emitted next
  line_after_next, // the line after the one emitted next (a label alone on its line)
  next_line_args,  // the argument text of the line emitted next (a subroutine header)
};

class TokenSink {
 public:
  virtual ~TokenSink() = default;
  virtual void emit(TokenisedLine&& line, int line_number) = 0;
  virtual void label(std::string name, std::uint8_t flags, int line_number, LabelTarget target) {}
  // A compile message (UTF-8); `error` when it counts as an error.
  virtual void message(std::string text, bool error) {}
};

class SourceTokeniser {
 public:
  explicit SourceTokeniser(TokenSink& sink) : sink_(sink) {}

  void process(std::string line, int line_number);
  // At the end of the source: reports an open comment (an error) and an open block, which
  // abandons the file (returns false; the messages have been given).
  bool finish();
  // Back to the state at the start of a file (after a jump in a source program).
  void reset();

  bool in_subroutine() const { return in_subroutine_; }

 private:
  enum class Block { none, data, table, print_list, macro, module, menu };

  bool strip_comments(std::string& line, int line_number);
  void process_block_line(const std::string& line, int line_number);
  void process_statement(const std::string& line, int line_number);
  void emit_command(const std::string& line, std::size_t args_start, std::uint8_t cls,
                    std::uint8_t code, int line_number);
  void check_module_parameter(const std::string& line, int line_number);

  TokenSink& sink_;
  Block block_ = Block::none;
  int block_line_ = 0;
  std::string module_name_;
  bool module_warned_ = false;
  bool in_comment_ = false;
  int comment_line_ = 0;
  bool in_subroutine_ = false;
  bool raw_rows_ = false;  // class-0 lines after _openrw are stored as bare text
};

// A literal label name at the start of a jump's argument text: its lower-case name and the
// length taken (blanks and a leading `.` included); empty when the target is computed.
std::string literal_label(std::string_view args, std::size_t& taken);

// Lower case of internal 8-bit text (ASCII and the accented letters of the internal set).
std::string lower_internal(std::string_view text);

}  // namespace telun::lang
