// shell_commands.cpp — shell lines (program calls, drive changes), the line prefixes, the
// shell commands of class 10, module calls and the library words.
#include <cstdio>

#include "lang/compile_command.h"
#include "lang/dispatch.h"
#include "lang/expr_value.h"
#include "lang/run_error.h"
#include "lang/program_reader.h"
#include "lang/statement_text.h"
#include "lang/system_vars.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/run_error.h"
#include "shell/startup.h"

namespace telun::lang {
namespace {

constexpr int kErrRemoveDir = 128;
constexpr int kErrChangeDir = 129;
constexpr std::uint8_t kPercentCode = 37;

std::string host_of(std::string_view windows) { return os::host_path(os::internal_to_utf8(windows)); }

// A line with no keyword: a lone `%`, a drive change, or a program to run with its arguments.
Outcome shell_line(Interpreter& in, Statement& st) {
  if (st.code == kPercentCode) return Outcome::line_done;
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (rest.empty()) return Outcome::line_done;
  if (rest == ":" && st.code <= 25) {
    os::set_current_drive(static_cast<char>('A' + st.code));
    return Outcome::line_done;
  }
  if (rest.size() == 2 && rest[1] == ':' && ((rest[0] | 0x20) >= 'a' && (rest[0] | 0x20) <= 'z')) {
    os::set_current_drive(static_cast<char>(rest[0] & ~0x20));
    return Outcome::line_done;
  }
  std::size_t end = 0;
  while (end < rest.size() && !blank(rest[end])) ++end;
  std::size_t a = end;
  skip_blanks(rest, a);
  in.start_program(rest.substr(0, end), rest.substr(a));
  return Outcome::line_done;
}

// Line prefixes: `/` ends the run, `@` greys the Close command and goes on, `.;` and `;` are remarks.
Outcome prefix_slash(Interpreter& in, Statement&) {
  in.run_ended = true;
  return Outcome::line_done;
}
Outcome prefix_at(Interpreter& in, Statement&) {
  ++in.close_greyed;
  return Outcome::go_on;
}
Outcome remark(Interpreter&, Statement&) { return Outcome::line_done; }

Outcome cmd_bye(Interpreter& in, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (!rest.empty()) shell::set_exit_code(std::atoi(std::string(rest).c_str()));
  in.run_ended = true;
  return Outcome::line_done;
}

// end -n: the running program is stopped n seconds from now.
Outcome cmd_end(Interpreter& in, Statement& st) {
  skip_blanks(st.text, st.pos);
  const Num n = eval_number(st.text, st.pos);
  const double seconds = n.is_real() ? n.d : static_cast<double>(n.v) / static_cast<double>(pow10(n.places));
  if (seconds < 0) {
    // Counted in 55 ms ticks, as the run time counts every wait.
    const std::int64_t ticks = static_cast<std::int64_t>(-seconds * 1000.0 / 55.0 + 0.5);
    in.time_limit_ms = os::monotonic_ms() + ticks * 55;
  } else {
    in.time_limit_ms = 0;
  }
  return Outcome::line_done;
}

Outcome change_dir(std::string_view windows) {
  const std::string host = host_of(windows);
  if (windows.empty() || !os::is_directory(host) || !os::change_directory(host)) raise_error(kErrChangeDir, std::string(windows));
  if (windows.size() >= 2 && windows[1] == ':') os::set_current_drive(static_cast<char>(windows[0] & ~0x20));
  return Outcome::line_done;
}

Outcome cmd_cd(Interpreter&, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (rest.empty()) return Outcome::line_done;
  return change_dir(rest);
}
Outcome cmd_cd_root(Interpreter&, Statement&) { return change_dir("\\"); }
Outcome cmd_cd_up(Interpreter&, Statement&) { return change_dir(".."); }

Outcome cmd_md(Interpreter&, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (rest.empty()) raise_error(kErrNotAvailable);  // the directory picker
  // Every missing directory along the path.
  const std::string host = os::host_path_literal(os::internal_to_utf8(rest));
  for (std::size_t i = 1; i <= host.size(); ++i)
    if (i == host.size() || host[i] == '/')
      if (!os::make_directory(host.substr(0, i))) raise_error(kErrChangeDir, std::string(rest));
  return Outcome::line_done;
}

Outcome cmd_rd(Interpreter&, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (rest.empty()) raise_error(kErrNotAvailable);  // the directory picker
  if (!os::remove_directory(host_of(rest))) raise_error(kErrRemoveDir, std::string(rest));
  return Outcome::line_done;
}

CommandIo compile_io() {
  CommandIo io;
  io.print = [](const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  return io;
}

Outcome cmd_tlcmp(Interpreter&, Statement& st) {
  const CommandResult r = tlcmp_command(rest_trimmed(st.text, st.pos), compile_io());
  set_system_int(sv_exstat, r.exstat);
  if (r.error) raise_error(r.error);
  return Outcome::line_done;
}

Outcome cmd_trtxt(Interpreter&, Statement& st) {
  const CommandResult r = trtxt_command(rest_trimmed(st.text, st.pos), compile_io());
  set_system_int(sv_exstat, r.exstat);
  reload_message_file();
  if (r.error) raise_error(r.error);
  return Outcome::line_done;
}

// A module call: its parameter lines (up to the line that closes the block) are passed over
// before the module runs; the module runner is not part of this build yet.
Outcome module_call(Interpreter& in, Statement&) {
  std::size_t i = in.line_index() + 1;
  while (i < in.program().line_count() && !in.program().line(i).command()) ++i;
  if (i < in.program().line_count()) {
    const RunLine& l = in.program().line(i);
    if (l.line.cls == 0 && l.line.code == kPercentCode) ++i;
  }
  in.jump_to({i, 0});
  raise_error(kErrNotAvailable);
}

Outcome lib_open(Interpreter& in, Statement& st) {
  (void)in;
  (void)st;
  raise_error(kErrNotAvailable);
}

}  // namespace

void register_shell_commands() {
  for (int code = 0; code < 106; ++code) set_handler(0, code, shell_line);
  set_handler(9, 1, prefix_slash);
  set_handler(9, 2, prefix_at);
  set_handler(9, 3, remark);
  set_handler(9, 4, remark);
  set_handler(10, 1, cmd_bye);
  set_handler(10, 50, cmd_end);
  set_handler(10, 3, cmd_cd);
  set_handler(10, 2, cmd_cd_root);
  set_handler(10, 34, cmd_cd_up);
  set_handler(10, 15, cmd_md);
  set_handler(10, 19, cmd_rd);
  set_handler(10, 51, cmd_tlcmp);
  set_handler(10, 52, cmd_trtxt);
  for (int code = 1; code <= 45; ++code) {
    set_handler(4, code, module_call);
    set_handler(5, code, module_call);
  }
  (void)lib_open;
}

}  // namespace telun::lang
