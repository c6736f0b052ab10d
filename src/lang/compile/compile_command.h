// compile_command.h — the shell commands "tlcmp" and "trtxt" and their argument forms.
//
// tlcmp [/sr|/rt] SOURCE [TARGET]: ".cmd" is added to a source without extension; /sr
// writes ".cmp", /rt (and the default) ".crt", beside the source or into TARGET (a
// directory or a name). Wildcards compile every matching file in turn.
// trtxt TEXTFILE[,OUTPUT]: compiles a message file (see message_file.h).
// Names are internal text in Windows form.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lang/compile/compiler.h"

namespace telun::lang {

struct CommandIo {
  PrintFn print;
  std::function<bool()> retry_after_disk_full;  // see CompileOptions
  std::function<bool()> stop_requested;         // Esc between the files of a wildcard compile
  // Each compile error with the source file (as listed) and line.
  std::function<void(const std::string& file, int line, const std::string& utf8_text)> report_error;
};

struct CommandResult {
  int files = 0;       // files compiled or tried
  int failed = 0;      // files with errors or not written
  int exstat = 1;      // 1 when all went well, else 4
  int error = 0;       // run-time error to report: 1 (tlcmp) or 111 (trtxt) for a missing source
};

CommandResult tlcmp_command(std::string_view arguments, const CommandIo& io);
CommandResult trtxt_command(std::string_view arguments, const CommandIo& io);

}  // namespace telun::lang
