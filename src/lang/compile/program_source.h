// program_source.h — one open program as the statement loop reads it: tokenised lines from
// a source file (tokenised as it is read) or a compiled file, the same either way.
//
// Source programs have no label table (labels are found by scanning, see source_labels());
// compiled ones carry theirs. Positions are byte offsets in the program file, usable with
// seek() (jump targets, loop starts, return addresses). A resolved .call points at the
// header's parameter list: read from there, it comes as a text line "(a,b)".
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "lang/compile/compiled_program.h"
#include "lang/compile/program_lookup.h"
#include "lang/compile/program_reader.h"
#include "lang/compile/tokeniser.h"

namespace telun::lang {

struct ProgramLine {
  TokenisedLine line;
  int line_number = 0;
  std::string label;  // source programs: the label that stood at the start of the line
};

class ProgramSource {
 public:
  ProgramSource();
  ~ProgramSource();

  // Opens a found program; false when a source cannot be read. A malformed compiled file
  // raises run-time error 106.
  bool open(const FoundProgram& program);
  void open_source_buffer(const std::string& name, std::string bytes);
  void open_compiled(CompiledProgram program);

  bool next(ProgramLine& out);
  std::size_t position() const;
  void seek(std::size_t position);

  bool compiled() const { return compiled_ != nullptr; }
  const LabelTable* labels() const { return compiled_ ? &compiled_->labels() : nullptr; }
  ProgramReader& reader() { return reader_; }  // sources: includes, library, hooks

 private:
  class Queue;
  ProgramReader reader_;
  std::unique_ptr<Queue> queue_;
  std::unique_ptr<SourceTokeniser> tokeniser_;
  std::unique_ptr<CompiledProgram> compiled_;
  std::unique_ptr<CompiledCursor> cursor_;
  bool finished_ = false;
};

}  // namespace telun::lang
