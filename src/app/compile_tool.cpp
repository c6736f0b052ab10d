// compile_tool.cpp — argument text, listing and exit code of the tlcmp and trtxt commands.
#include "app/compile_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/compile/compile_command.h"
#include "lang/vm/interpreter_hooks.h"
#include "lang/vm/run_error.h"
#include "platform/os/text.h"

namespace telun::app {
namespace {

// The shell command's argument text from the process arguments (UTF-8 to internal text).
std::string argument_text(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += os::utf8_to_internal(argv[i]);
  }
  return text;
}

// After the disk-full prompt: Esc (or no terminal to ask) abandons, any other key retries.
bool ask_retry() {
  if (!isatty(STDIN_FILENO)) return false;
  const int c = std::getchar();
  return c != 27 && c != EOF;
}

}  // namespace

int compile_tool_main(CompileTool tool, int argc, char** argv) {
  const bool trtxt = tool == CompileTool::trtxt;
  const char* usage = trtxt ? "usage: trtxt TEXTFILE[,OUTPUT]\n" : "usage: tlcmp [/sr|/rt] SOURCE [TARGET]\n";
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  // #if( sections are decided by conditions, as when the run time compiles.
  lang::install_reader_conditions();
  lang::CommandIo io;
  io.print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
  io.retry_after_disk_full = ask_retry;
  // Errors again on standard error as FILE:LINE: TEXT, the form editors jump to.
  io.report_error = [](const std::string& file, int line, const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, text.c_str());
  };
  const std::string args = argument_text(argc, argv);
  const auto result = trtxt ? lang::trtxt_command(args, io) : lang::tlcmp_command(args, io);
  std::fflush(stdout);
  if (result.error != 0) {
    const std::string text = os::internal_to_utf8(lang::message_text(result.error));
    std::fprintf(stderr, "%s: error %d%s%s\n", trtxt ? "trtxt" : "tlcmp", result.error, text.empty() ? "" : ": ",
                 text.c_str());
  }
  return result.exstat == 1 ? 0 : 1;
}

}  // namespace telun::app
