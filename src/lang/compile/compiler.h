// compiler.h — compiles one TELUN source into a compiled program (.cmp or .crt).
//
// The listing (UTF-8 lines) goes to a print callback: "Kompiluji NAME", the messages of
// the compile, "Velikost NAME nnnnnnn bajtu" or "NAME nepřeložen!". Errors counted during
// the compile are listed and the file is still written; a missing block end, or a program
// that does not fit, abandons it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lang/compile/compiled_program.h"
#include "lang/compile/label_table.h"
#include "lang/compile/program_reader.h"

namespace telun::lang {

using PrintFn = std::function<void(const std::string& utf8_line)>;
// An error of the listing with the source line it belongs to.
using ErrorFn = std::function<void(int line, const std::string& utf8_text)>;

struct CompiledCode {
  LabelTable labels;
  std::string code;
  int errors = 0;
  bool abandoned = false;
};

// Reads every line of an opened reader and compiles it.
CompiledCode compile_lines(ProgramReader& reader, const PrintFn& print, const ErrorFn& report_error = {});

struct CompileOptions {
  CompiledForm form = CompiledForm::crt;
  PrintFn print;
  ErrorFn report_error;  // each error of the listing again, with its line
  // After "Zapis preplnil disk, vloz dalsi disketu! nebo ESC": true writes again, false
  // (Esc, or no way to ask) abandons. Unset: abandon.
  std::function<bool()> retry_after_disk_full;
  std::optional<std::uint16_t> key;  // .cmp key; random when unset
};

struct CompileResult {
  bool opened = false;
  bool written = false;
  int errors = 0;
  std::uint32_t size = 0;
  // The value for $exstat: 1 without errors, 4 with errors or when nothing was written.
  int exstat() const { return written && errors == 0 ? 1 : 4; }
};

// source / target: host paths; display_source / display_target: the names to list.
CompileResult compile_program(const std::string& source, const std::string& display_source,
                              const std::string& target, const std::string& display_target,
                              const CompileOptions& options);

}  // namespace telun::lang
