// libraries.cpp — the open library and the macro table, .lib, .rmlib and `##NAME` lines.
#include "lang/vm/libraries.h"

#include <map>

#include "lang/vm/dispatch.h"
#include "lang/compile/program_reader.h"
#include "lang/compile/source_text.h"
#include "lang/vm/statement_args.h"
#include "lang/compile/statement_text.h"
#include "lang/compile/tokeniser.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {


struct NamedBodies {
  std::map<std::string, std::string> members;  // lower-case name -> lines, each ended by LF
  std::map<std::string, std::string> macros;
  bool library_open = false;
};

// Shared: the library bodies loaded by the main interpreter thread.
NamedBodies& bodies() {
  static NamedBodies b;
  return b;
}

std::string key_of(std::string_view name) { return lower_internal(rest_trimmed(name, 0)); }

// The library file: the name as given (Windows form), then with ".lib", then the same two
// along the search path.
std::optional<std::string> find_library(const std::string& name) {
  const std::string utf8 = os::internal_to_utf8(name);
  const bool has_extension = utf8.find('.', utf8.find_last_of("\\/:") + 1) != std::string::npos;
  std::vector<std::string> tries{utf8};
  if (!has_extension) tries.push_back(utf8 + ".lib");
  const bool bare = utf8.find_first_of("\\/:") == std::string::npos;
  for (const std::string& t : std::vector<std::string>(tries)) {
    if (const std::string p = os::host_path(t); os::file_exists(p) && !os::is_directory(p)) return p;
    if (!bare) continue;
    for (const std::string& dir : shell::search_directories()) {
      const std::string p = os::resolve_case(dir + (dir.ends_with('/') ? "" : "/") + t);
      if (os::file_exists(p) && !os::is_directory(p)) return p;
    }
  }
  return std::nullopt;
}

Outcome stmt_lib(Interpreter&, Statement& st) {
  const std::string name(rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  if (name.empty()) raise_error(kErrBadArguments);
  std::string bytes;
  const auto path = find_library(name);
  if (!path || !os::read_file(*path, bytes)) raise_error(kErrFileNotFound, name);
  set_library(std::move(bytes));
  return Outcome::line_done;
}

Outcome stmt_rmlib(Interpreter&, Statement&) {
  close_library_file();
  return Outcome::next;
}

// `##NAME [arguments]`: the body runs at a program level of its own, sharing the variables.
Outcome stmt_member(Interpreter& in, Statement& st) {
  std::size_t pos = st.pos;
  skip_blanks(st.text, pos);
  std::size_t end = pos;
  while (end < st.text.size() && !blank(st.text[end])) ++end;
  const std::string name(st.text.substr(pos, end - pos));
  const auto body = find_member(name);
  if (!body) raise_error(kErrUnknownMember, name);
  in.start_program(Program::from_source("##" + key_of(name), *body), rest_trimmed(st.text, end));
  return Outcome::line_done;
}

}  // namespace

void set_library(std::string text) {
  NamedBodies& b = bodies();
  b.members.clear();
  b.library_open = true;
  SourceText source(text);
  std::string line;
  std::string* member = nullptr;
  while (source.next_line(line)) {
    const std::string_view body = rest_trimmed(line, 0);
    if (body.starts_with("##")) {
      member = &b.members[key_of(body.substr(2))];
      member->clear();  // a repeated name: the last member of that name counts
      continue;
    }
    if (member) (*member += line) += '\n';
  }
}

void close_library_file() {
  bodies().members.clear();
  bodies().library_open = false;
}

bool library_is_open() { return bodies().library_open; }

void define_macro(std::string_view name, std::string body) { bodies().macros[key_of(name)] = std::move(body); }

void clear_macros() { bodies().macros.clear(); }

std::optional<std::string> find_member(std::string_view name) {
  const NamedBodies& b = bodies();
  const std::string key = key_of(name);
  if (auto it = b.macros.find(key); it != b.macros.end()) return it->second;
  if (auto it = b.members.find(key); it != b.members.end()) return it->second;
  return std::nullopt;
}

namespace {

constexpr StatementEntry kStatements[] = {
    {Kw::lib, stmt_lib},
    {Kw::rmlib, stmt_rmlib},
    {Kw::hash_hash, stmt_member},
};

void setup() {
  // Programs read while a library is open take its members in place of their `##` lines.
  reader_hooks().library_member = [](std::string_view name) -> std::optional<std::string> {
    return library_is_open() ? find_member(name) : std::nullopt;
  };
}

}  // namespace

Tables library_tables() { return {.statements = kStatements, .setup = setup}; }

}  // namespace telun::lang
