// shell_tools.cpp — the shell commands a command shell offers beyond the file commands:
// outside programs (run, exe, start, dos, cmd), wait, exit, where, text search in files
// (find, find-, search), file search (fnd, fnd-), diff and label.
#include <algorithm>
#include <filesystem>

#include "lib/families.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/interactive.h"
#include "lib/pip_files.h"
#include "lang/compile/program_lookup.h"
#include "lib/shell_words.h"
#include "lang/vm/statement_args.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

Outcome done_with(std::int64_t exstat) {
  set_system_int(sv_exstat, exstat);
  return Outcome::line_done;
}

std::vector<std::string> words_of(Statement& st) {
  auto words = shell_words(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  return words;
}

// A word for the system shell, taken literally.
std::string shell_quoted(std::string_view word) {
  std::string q = "'";
  for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The command line of an outside program: its name (a path with `\` or `:` through the
// drive map, else found along the system's PATH) and its arguments, each passed as it is.
std::string program_command(const std::vector<std::string>& words) {
  if (words.empty()) raise_error(kErrBadArguments);
  const std::string& name = words.front();
  const bool path = name.find_first_of("\\:/") != std::string::npos;
  std::string line = shell_quoted(path ? host_of(name) : os::internal_to_utf8(name));
  for (std::size_t i = 1; i < words.size(); ++i) line += " " + shell_quoted(os::internal_to_utf8(words[i]));
  return line;
}

// The shell's exit code for a command it could not find.
constexpr int kCommandNotFound = 127;

// run, exe: the program runs and the statement waits for it; $exstat its exit code. A
// program that is not found while a script of its name with ".sh" exists (beside it, or in
// the current directory) runs that script through /bin/sh with the same arguments.
Outcome cmd_run(Interpreter&, Statement& st) {
  std::vector<std::string> words = words_of(st);
  const int code = os::run_command(program_command(words)).exit_code;
  if (code == kCommandNotFound && !words.empty()) {
    const std::string script = host_of(words.front()) + ".sh";
    if (os::file_exists(script) && !os::is_directory(script)) {
      std::string line = "/bin/sh " + shell_quoted(script);
      for (std::size_t i = 1; i < words.size(); ++i) line += " " + shell_quoted(os::internal_to_utf8(words[i]));
      return done_with(os::run_command(line).exit_code);
    }
  }
  return done_with(code);
}

// start: the program is started and the statement goes on; $exstat 0, or -1 when it
// could not be started.
Outcome cmd_start(Interpreter&, Statement& st) {
  return done_with(os::start_command(program_command(words_of(st))) ? 0 : -1);
}

// dos, cmd: the rest of the line through the system shell, waited for.
Outcome cmd_shell(Interpreter&, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (rest.empty()) raise_error(kErrBadArguments);
  return done_with(os::run_command(os::internal_to_utf8(rest)).exit_code);
}

Outcome cmd_wait(Interpreter&, Statement&) {
  read_key();
  return Outcome::line_done;
}

Outcome cmd_exit(Interpreter&, Statement&) { return Outcome::end_program; }

// where NAME: the program file that NAME runs.
Outcome cmd_where(Interpreter&, Statement& st) {
  const std::string_view name = rest_trimmed(st.text, st.pos);
  if (name.empty()) raise_error(kErrBadArguments);
  const auto found = find_program(name, shell::search_directories());
  if (found && !found->host_path.empty()) list_to_screen(shown_name(found->host_path));
  return done_with(found ? 1 : 0);
}

std::vector<std::string> lines_of(const std::string& host) {
  std::string bytes;
  if (!os::read_file(host, bytes)) raise_error(kErrFileNotFound, shown_name(host));
  return text_lines(bytes);
}

// find TEXT FILES: the lines that hold TEXT (find-: that do not), under a line naming each
// file; search TEXT FILES: the names of the files that hold it.
enum class TextSearch { lines_with, lines_without, files_with };

template <TextSearch Kind>
Outcome cmd_find(Interpreter&, Statement& st) {
  const auto words = words_of(st);
  if (words.size() != 2 || words[0].empty()) raise_error(kErrBadArguments);
  const auto files = files_named(words[1]);
  if (files.empty()) raise_error(kErrFileNotFound, words[1]);
  std::int64_t count = 0;
  for (const auto& f : files) {
    const auto lines = lines_of(f);
    if (Kind == TextSearch::files_with) {
      if (std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(words[0]) != std::string::npos; })) {
        list_to_screen(shown_name(f));
        ++count;
      }
      continue;
    }
    list_to_screen("---------- " + shown_name(f));
    for (const auto& l : lines)
      if ((l.find(words[0]) != std::string::npos) == (Kind == TextSearch::lines_with)) {
        list_to_screen(l);
        ++count;
      }
  }
  return done_with(count);
}

void find_below(const std::string& dir, const std::string& pattern, bool deep, std::int64_t& count) {
  for (const auto& e : os::list_directory(dir, "*")) {
    const std::string path = (std::filesystem::path(dir) / e.name).string();
    if (!e.directory && os::wildcard_match(pattern, e.name)) {
      list_to_screen(shown_name(path));
      ++count;
    }
    // Links to folders are not followed: a link to a folder above would never end.
    if (e.directory && !e.link && deep) find_below(path, pattern, deep, count);
  }
}

// fnd PATTERN: the files of that name in the folder and all folders below it (fnd-: in the
// folder only), one path a line.
template <bool Deep>
Outcome cmd_fnd(Interpreter&, Statement& st) {
  const std::string_view pattern = rest_trimmed(st.text, st.pos);
  if (pattern.empty()) raise_error(kErrBadArguments);
  const auto [folder, last] = os::split_last_name(pattern);
  std::int64_t count = 0;
  find_below(host_of(folder), os::internal_to_utf8(last), Deep, count);
  return done_with(count);
}

// diff A B: the lines where two text files differ, by line number; $exstat their count.
Outcome cmd_diff(Interpreter&, Statement& st) {
  const auto words = words_of(st);
  if (words.size() != 2) raise_error(kErrBadArguments);
  const auto a = lines_of(host_of(words[0]));
  const auto b = lines_of(host_of(words[1]));
  std::int64_t count = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const bool in_a = i < a.size(), in_b = i < b.size();
    if (in_a && in_b && a[i] == b[i]) continue;
    const std::string number = std::to_string(i + 1);
    if (in_a) list_to_screen(number + "< " + a[i]);
    if (in_b) list_to_screen(number + "> " + b[i]);
    ++count;
  }
  return done_with(count);
}

// label [X:]: drives have no labels here; the folder the drive stands for is shown instead.
Outcome cmd_label(Interpreter&, Statement& st) {
  std::string drive(rest_trimmed(st.text, st.pos));
  if (drive.empty()) drive = std::string(1, os::current_drive()) + ":";
  if (drive.size() != 2 || drive[1] != ':') raise_error(kErrBadArguments, drive);
  list_to_screen(drive + " = " + os::utf8_to_internal(host_of(drive + "\\")));
  return Outcome::line_done;
}

constexpr StatementEntry kStatements[] = {
    {Kw::shell_run, cmd_run},
    {Kw::shell_exe, cmd_run},
    {Kw::shell_start, cmd_start},
    {Kw::shell_dos, cmd_shell},
    {Kw::shell_cmd, cmd_shell},
    {Kw::shell_wait, cmd_wait},
    {Kw::shell_exit, cmd_exit},
    {Kw::shell_where, cmd_where},
    {Kw::shell_find, cmd_find<TextSearch::lines_with>},
    {Kw::shell_find_minus, cmd_find<TextSearch::lines_without>},
    {Kw::shell_search, cmd_find<TextSearch::files_with>},
    {Kw::shell_fnd, cmd_fnd<true>},
    {Kw::shell_fnd_minus, cmd_fnd<false>},
    {Kw::shell_diff, cmd_diff},
    {Kw::shell_label, cmd_label},
};

}  // namespace

Tables shell_tool_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
