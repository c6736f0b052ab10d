// test_support.h — compiling program text in memory, reading compiled lines back, temp folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "lang/compile/compiled_program.h"
#include "lang/compile/compiler.h"
#include "lang/compile/program_reader.h"
#include "platform/os/files.h"

namespace telun::lang::test {

// The helpers take program text through the compiler and back without a file: compile_text
// compiles it from a buffer, reload encodes the result and parses the bytes again, and read_lines
// walks the loaded program with a cursor. TempDir serves tests that need real files.
struct Compiled {
  CompiledCode code;
  std::vector<std::string> listing;
};

inline Compiled compile_text(std::string source, const std::string& name = "t.cmd") {
  Compiled out;
  ProgramReader reader;
  reader.open_buffer(name, std::move(source));
  out.code = compile_lines(reader, [&](const std::string& line) { out.listing.push_back(line); });
  return out;
}

inline CompiledProgram reload(const CompiledCode& code, CompiledForm form, std::uint16_t key = 0x1234) {
  // Both calls must get the same form, because the bytes are parsed by the form they were written
  // in.
  return CompiledProgram::from_file_bytes(CompiledProgram::encode(code.labels, code.code, form, key), form);
}

inline std::vector<TokenisedLine> read_lines(const CompiledProgram& program) {
  std::vector<TokenisedLine> lines;
  CompiledCursor cursor(program);
  TokenisedLine line;
  while (cursor.next(line)) lines.push_back(line);
  return lines;
}

// A fresh folder under the system's temporary directory, removed afterwards.
class TempDir {
 public:
  // The process id separates test programs that run at once, and the counter separates folders
  // within one process.
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("telun_compiler_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string path(const std::string& name = {}) const { return name.empty() ? path_.string() : (path_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const { os::write_file(path(name), bytes); }

 private:
  // The function is inline, so its static is shared by all sources that include this header and
  // numbers do not repeat.
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

}  // namespace telun::lang::test
