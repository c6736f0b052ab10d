// shell_commands.cpp — shell lines (program calls, drive changes), the line prefixes, the
// shell commands of class 10.
#include <cstdio>
#include <ctime>
#include <vector>

#include "lib/families.h"
#include "lang/compile/compile_command.h"
#include "lang/compile/keywords.h"
#include "lang/value/day_numbers.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lib/pip_files.h"
#include "lang/compile/program_reader.h"
#include "lang/vm/run_error.h"
#include "lib/shell_words.h"
#include "lib/thread_blocks.h"
#include "lib/thread_state.h"
#include "lang/vm/statement_args.h"
#include "lang/vm/statement_plan.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "screen/commands.h"
#include "shell/config.h"
#include "shell/run_error.h"
#include "shell/startup.h"

namespace telun::lang {

// The blank-separated words of a shell command's arguments; "..." keeps blanks in a name.
std::vector<std::string> shell_words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  for (;;) {
    skip_blanks(text, p);
    if (p >= text.size()) break;
    std::string w;
    if (text[p] == '"') {
      const std::size_t end = os::find_outside_wide(text, '"', p + 1);
      w = std::string(text.substr(p + 1, (end == std::string_view::npos ? text.size() : end) - p - 1));
      p = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      while (p < text.size() && !blank(text[p])) w += text[p++];
    }
    out.push_back(std::move(w));
  }
  return out;
}

std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

void list_to_screen(const std::string& line) {
  // The screen is the main program's: a background thread's lines wait for it.
  if (threads::thread_index() != 0) return threads::show_line(line);
  screen::cmd_xyzn(line + "\r\n");
}

namespace {

// A line with no keyword: a lone `%`, a drive change, or a program to run with its arguments.
Outcome shell_line(Interpreter& in, Statement& st) {
  if (st.code == kPercentLine) return Outcome::line_done;
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (rest.empty()) return Outcome::line_done;
  if (rest == ":" && st.code <= kLastDriveLine) {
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

// An option name met as a statement is a word of the shell: the program of that name runs
// ("@rm" after a program, with the rm option).
Outcome option_word(Interpreter& in, Statement& st) {
  Statement word = st;
  word.pos = word.start;
  word.code = 0;
  return shell_line(in, word);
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

// A `;` line: a remark, or while a thread block is collected a line the block shows.
Outcome semicolon_line(Interpreter&, Statement& st) {
  if (threads::collecting_block())
    threads::collect_line(threads::collected_text(st.cls, st.code, rest_trimmed(st.text, st.pos)));
  return Outcome::line_done;
}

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
  change_directory_to(windows);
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

// md\x and rd\x: the keyword took the leading backslash of the path.
Outcome from_root(Interpreter& in, Statement& st, Handler command) {
  const std::string path = "\\" + std::string(rest_trimmed(st.text, st.pos));
  Statement whole = st;
  whole.text = path;
  whole.pos = 0;
  return command(in, whole);
}
Outcome cmd_md_root(Interpreter& in, Statement& st) { return from_root(in, st, cmd_md); }
Outcome cmd_rd_root(Interpreter& in, Statement& st) { return from_root(in, st, cmd_rd); }

// copy, del, dir and ren become calls of the pip module's file operations.
Outcome run_pip(const std::string& pip) {
  set_system_int(sv_exstat, run_pip_files(pip, list_to_screen));
  return Outcome::line_done;
}

Outcome cmd_copy(Interpreter&, Statement& st) {
  const auto w = shell_words(rest_trimmed(st.text, st.pos));
  if (w.size() != 2) raise_error(kErrBadArguments);
  return run_pip(pip_for_copy(w[0], w[1]));
}
Outcome cmd_ren(Interpreter&, Statement& st) {
  const auto w = shell_words(rest_trimmed(st.text, st.pos));
  if (w.size() != 2) raise_error(kErrBadArguments);
  return run_pip(pip_for_rename(w[0], w[1]));
}
Outcome cmd_del(Interpreter&, Statement& st) {
  const auto w = shell_words(rest_trimmed(st.text, st.pos));
  if (w.size() != 1) raise_error(kErrBadArguments);
  return run_pip(pip_for_delete(w[0]));
}
Outcome cmd_dir(Interpreter&, Statement& st) {
  const auto w = shell_words(rest_trimmed(st.text, st.pos));
  if (w.size() > 1) raise_error(kErrBadArguments);
  return run_pip(pip_for_list(w.empty() ? std::string() : w[0]));
}

// The run's own clock (its date and time variables): date and time move it by an offset,
// never the machine's clock.
void move_clock_to(const std::tm& wanted, const std::tm& now) {
  std::tm a = wanted, b = now;
  a.tm_isdst = b.tm_isdst = -1;
  const std::int64_t delta = static_cast<std::int64_t>(std::mktime(&a)) - static_cast<std::int64_t>(std::mktime(&b));
  date_settings().clock_offset_ms += delta * 1000;
}

std::tm local_now() {
  return os::local_time(static_cast<std::time_t>((os::wall_clock_ms() + date_settings().clock_offset_ms) / 1000));
}


// date n: the day number n becomes today (the time of day stays).
Outcome cmd_date(Interpreter&, Statement& st) {
  if (rest_trimmed(st.text, st.pos).empty()) return Outcome::line_done;
  const dates::Ymd d = dates::split(integer_at(st.text, st.pos));
  if (!dates::exists(d) || d.year < 1900 || d.year > 2999) raise_error(kErrBadArguments);
  const std::tm now = local_now();
  std::tm wanted = now;
  wanted.tm_year = static_cast<int>(d.year - 1900);
  wanted.tm_mon = d.month - 1;
  wanted.tm_mday = d.day;
  move_clock_to(wanted, now);
  return Outcome::line_done;
}

// time h, m, s: the time of day (the date stays).
Outcome cmd_time(Interpreter&, Statement& st) {
  if (rest_trimmed(st.text, st.pos).empty()) return Outcome::line_done;
  std::int64_t hms[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    hms[i] = integer_at(st.text, st.pos);
    skip_blanks(st.text, st.pos);
    if (st.pos >= st.text.size() || st.text[st.pos] != ',') break;
    ++st.pos;
  }
  if (hms[0] < 0 || hms[0] > 23 || hms[1] < 0 || hms[1] > 59 || hms[2] < 0 || hms[2] > 59) raise_error(kErrBadArguments);
  const std::tm now = local_now();
  std::tm wanted = now;
  wanted.tm_hour = static_cast<int>(hms[0]);
  wanted.tm_min = static_cast<int>(hms[1]);
  wanted.tm_sec = static_cast<int>(hms[2]);
  move_clock_to(wanted, now);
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

constexpr StatementEntry kStatements[] = {
    {Kw::prefix_slash, prefix_slash},
    {Kw::prefix_at, prefix_at},
    {Kw::prefix_comment, remark},
    {Kw::prefix_semi, semicolon_line},
    {Kw::shell_bye, cmd_bye},
    {Kw::shell_end, cmd_end},
    {Kw::shell_cd, cmd_cd},
    {Kw::shell_cd_bslash, cmd_cd_root},
    {Kw::shell_cd_dot_dot, cmd_cd_up},
    {Kw::shell_md, cmd_md},
    {Kw::shell_rd, cmd_rd},
    {Kw::shell_md_bslash, cmd_md_root},
    {Kw::shell_rd_bslash, cmd_rd_root},
    {Kw::shell_copy, cmd_copy},
    {Kw::shell_del, cmd_del},
    {Kw::shell_dir, cmd_dir},
    {Kw::shell_ren, cmd_ren},
    {Kw::shell_date, cmd_date},
    {Kw::shell_time, cmd_time},
    {Kw::shell_tlcmp, cmd_tlcmp},
    {Kw::shell_trtxt, cmd_trtxt},
};

constexpr ClassEntry kClasses[] = {
    // A line of no command (a label's own line, a drive change) runs again from its step.
    {class_number(KeywordClass::plain), shell_line, plan_command},
    {class_number(KeywordClass::option), option_word},
};

}  // namespace

void change_directory_to(std::string_view windows) {
  const std::string host = host_of(windows);
  if (windows.empty() || !os::is_directory(host) || !os::change_directory(host)) raise_error(kErrChangeDir, std::string(windows));
  if (windows.size() >= 2 && windows[1] == ':') os::set_current_drive(static_cast<char>(windows[0] & ~0x20));
}

Tables shell_command_tables() { return {.statements = kStatements, .classes = kClasses}; }

}  // namespace telun::lang
