// compiled_program.h — a compiled program (.cmp or .crt) in memory: decoding, checks, the
// label table and a cursor that reads its tokenised lines.
//
// Layout: 32-bit table size N, N bytes of label entries, the code; .cmp adds a trailer.
// Offsets (label entries, resolved jumps, cursor positions) count from the start of the file.
#pragma once

#include <cstdint>
#include <string>

#include "lang/compile/label_table.h"
#include "lang/compile/tokenised_line.h"

namespace telun::lang {

enum class CompiledForm { cmp, crt };

class CompiledProgram {
 public:
  // Decodes and checks a compiled file; run-time error 106 when it is malformed
  // (truncated, wrong trailer, label table or offsets out of range).
  static CompiledProgram from_file_bytes(std::string bytes, CompiledForm form);
  // Reads a file (host path) of the form its extension names; error 1 when it cannot be read.
  static CompiledProgram load(const std::string& host_path);
  // The stored bytes of a program (what from_file_bytes decodes).
  static std::string encode(const LabelTable& labels, const std::string& code, CompiledForm form,
                            std::uint16_t key);

  const LabelTable& labels() const { return labels_; }
  std::uint32_t code_start() const { return code_start_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(image_.size()); }
  const std::string& image() const { return image_; }  // decoded, trailer removed

 private:
  std::string image_;
  LabelTable labels_;
  std::uint32_t code_start_ = 0;
};

// Reads the lines of a compiled program in order, knowing which lines are bare text
// (data blocks, module parameters, tables, print lists, menus, rows after _openrw).
class CompiledCursor {
 public:
  explicit CompiledCursor(const CompiledProgram& program);
  // False at the end of the code; error 106 when a line is cut off by the end of the file.
  bool next(TokenisedLine& line);
  std::uint32_t position() const { return pos_; }
  void seek(std::uint32_t offset);  // to the start of a command line (a jump target)

 private:
  enum class State { normal, data, module, table, print_list, menu, raw_rows };
  void enter_after(const TokenisedLine& line);

  const CompiledProgram& program_;
  std::uint32_t pos_;
  State state_ = State::normal;
};

}  // namespace telun::lang
