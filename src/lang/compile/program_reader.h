// program_reader.h — the line reader of source programs: encodings, includes "/i,",
// library members "##", conditional sections and the terminal device "TI:".
//
// Conditional sections (#ifdef, #ifndef, #if(, #ifnot(, #else, #endif) apply to .cmd and .mnu
// sources; their names come from the defined-names list that .define maintains, and #if(
// conditions go through the condition hook (unset, or unable to decide: false).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compile/source_text.h"

namespace telun::lang {

struct ReaderHooks {
  // Evaluates the text inside the parentheses of #if( / #ifnot(; nullopt when it cannot.
  std::function<std::optional<bool>(std::string_view condition)> evaluate_condition;
  // One line typed on the terminal device; false at its end.
  std::function<bool(std::string& line)> read_terminal_line;
  // Reports a run-time error found while reading (include depth, unknown member, missing
  // include). Unset: raise_error(). The line that caused it is skipped.
  std::function<void(int error, const std::string& detail)> report_error;
  // A `##NAME` line while this reader has no library of its own: the lines to read in its
  // place, or nullopt to keep the line as it is (it runs the member when executed).
  std::function<std::optional<std::string>(std::string_view name)> library_member;
};

// The hooks every reader starts with; subsystems fill them at registration.
ReaderHooks& reader_hooks();

// Names tested by #ifdef and #ifndef (compared ignoring case).
class DefinedNames {
 public:
  void replace(const std::vector<std::string>& names);
  void add(const std::string& name);
  void remove(const std::string& name);
  bool contains(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;  // lower case
};
DefinedNames& defined_names();

inline constexpr int kMaxIncludeDepth = 10;

class ProgramReader {
 public:
  ProgramReader();
  ~ProgramReader();
  ProgramReader(const ProgramReader&) = delete;
  ProgramReader& operator=(const ProgramReader&) = delete;

  // Opens a source file (host path); false when it cannot be read.
  bool open_file(const std::string& host_path);
  // Reads from bytes already in memory; `name` decides the kind (.cmd: conditional sections).
  void open_buffer(const std::string& name, std::string bytes);
  // The terminal device: lines come from the terminal hook.
  void open_terminal();
  bool is_terminal() const { return terminal_; }

  // The next line as internal text; false at the end of the program.
  bool next_line(std::string& line);
  // Source line number of the last line returned, counted in the program file itself
  // (an include counts as its one line).
  int line_number() const { return line_number_; }
  // Byte position in the program file of the next line, and a jump to one (leaves includes).
  std::size_t position() const;
  void seek(std::size_t position);
  // Total bytes of the files read so far (the program and its includes).
  std::size_t bytes_read() const { return bytes_read_; }

  // A library for `##` lines (a source whose members start with "##NAME" lines).
  bool open_library(const std::string& host_path);
  void close_library();

  ReaderHooks& hooks() { return hooks_; }

 private:
  struct Level;
  bool read_physical(std::string& line, bool& from_program);
  bool handle_conditional(std::string_view line);
  bool start_include(std::string_view name);
  bool start_member(std::string_view name);
  bool start_hooked_member(std::string_view name);
  void report(int error, const std::string& detail);
  void push_level(std::string name, std::string bytes);

  ReaderHooks hooks_;
  std::vector<std::unique_ptr<Level>> levels_;  // [0] the program, then includes
  std::string dir_;                             // host directory of the program (for includes)
  bool conditions_ = false;
  bool terminal_ = false;
  bool in_macro_ = false;  // inside .macro ... .end_macro
  int line_number_ = 0;
  std::size_t bytes_read_ = 0;
  struct Section { bool parent_active; bool active; bool taken; };
  std::vector<Section> sections_;
  std::string library_;  // whole library text, "" when none
  bool library_open_ = false;
};

}  // namespace telun::lang
