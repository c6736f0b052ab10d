// file_tests.cpp — the class-8 file tests (.test, .testa, .test_path, .size), the file
// search .find and the display switches .ed / .dd.
#include <vector>

#include "lib/families.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/options.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace telun::lang {
namespace {

// The file name argument: the rest of the statement up to `;`, blanks trimmed.
std::string host_argument(Statement& st, std::string& name) {
  std::size_t end = os::find_outside_wide(st.text, ';', st.pos);
  if (end == std::string_view::npos) end = st.text.size();
  name = std::string(rest_trimmed(st.text.substr(0, end), st.pos));
  st.pos = end;
  return name.empty() ? std::string() : os::host_path(os::internal_to_utf8(name));
}

bool exists(const std::string& path) { return os::file_exists(path); }

bool writable_file(const std::string& path) {
  os::File probe;
  return os::file_exists(path) && !os::is_directory(path) && probe.open(path, os::OpenMode::read_write);
}

bool is_folder(const std::string& path) { return os::is_directory(path); }

// .test NAME (a file or folder exists), .testa NAME (a file that can be opened for writing),
// .test_path PATH (an existing folder): $exstat 1 when the test holds, else 0.
template <bool (*Holds)(const std::string&)>
Outcome stmt_file_test(Interpreter&, Statement& st) {
  std::string name;
  const std::string path = host_argument(st, name);
  set_system_int(sv_exstat, !path.empty() && Holds(path) ? 1 : 0);
  return Outcome::next;
}

// .size NAME: $exstat the size of the file in bytes, -1 when there is no such file.
Outcome stmt_size(Interpreter&, Statement& st) {
  std::string name;
  const std::string path = host_argument(st, name);
  std::int64_t size = -1;
  if (!path.empty() && os::file_exists(path) && !os::is_directory(path))
    size = static_cast<std::int64_t>(os::file_size(path).value_or(0));
  set_system_int(sv_exstat, size);
  return Outcome::next;
}

struct FileSearch {
  std::vector<std::string> names;  // internal text
  std::size_t next = 0;
};

FileSearch& search() {
  static FileSearch s;
  return s;
}

// .find VAR = PATTERN starts a search (DOS wildcards in the last part) and stores the first
// name; .find VAR stores the next. $strlen gets the name's length; after the last one VAR
// is empty, $strlen -1 and $eof yes.
Outcome stmt_find(Interpreter&, Statement& st) {
  skip_blanks(st.text, st.pos);
  const std::string var = read_variable_name(st.text, st.pos);
  skip_blanks(st.text, st.pos);
  FileSearch& s = search();
  if (st.pos < st.text.size() && st.text[st.pos] == '=') {
    ++st.pos;
    const std::string pattern = os::internal_to_utf8(eval_string(st.text, st.pos));
    const auto [folder, last] = os::split_last_name(pattern);
    s = {};
    for (const os::DirEntry& e : os::list_directory(os::host_path(folder.empty() ? "." : folder), last.empty() ? "*" : last))
      s.names.push_back(os::utf8_to_internal(e.name));
  }
  const bool found = s.next < s.names.size();
  const std::string name = found ? s.names[s.next++] : std::string();
  variables().store_string(var, name);
  set_system_int(sv_strlen, found ? static_cast<std::int64_t>(name.size()) : -1);
  set_system_logical(sv_eof, !found);
  return Outcome::next;
}

Outcome stmt_ed(Interpreter&, Statement&) {
  set_option(opt_display, true);
  return Outcome::next;
}

Outcome stmt_dd(Interpreter&, Statement&) {
  set_option(opt_display, false);
  return Outcome::next;
}

constexpr StatementEntry kStatements[] = {
    {Kw::test, stmt_file_test<exists>},
    {Kw::testa, stmt_file_test<writable_file>},
    {Kw::test_path, stmt_file_test<is_folder>},
    {Kw::size, stmt_size},
    {Kw::find, stmt_find},
    {Kw::ed, stmt_ed},
    {Kw::dd, stmt_dd},
};

}  // namespace

Tables file_test_tables() { return {.statements = kStatements}; }

}  // namespace telun::lang
