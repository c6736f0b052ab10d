// program_reader.cpp — source lines with includes, library members and conditional sections.
#include "lang/compile/program_reader.h"

#include <algorithm>

#include "lang/compile/keyword_ids.h"
#include "lang/compile/keywords.h"
#include "lang/compile/statement_text.h"
#include "lang/compile/tokeniser.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

// Delivers the lines of a source program one at a time, with includes and library members put in
// place of the lines that name them. The sources being read form a stack: next_line takes a line
// from the top one, drops it if a conditional section is false, pushes a new level for an include
// or member line, and returns what is left. One of the open methods has to come first, since
// without a level or the terminal there is nothing to read. The defined names are one list shared
// by all readers, while each reader has its own hooks and sections.
bool has_extension(std::string_view name, std::string_view ext) {
  return name.size() >= ext.size() && lower_internal(name.substr(name.size() - ext.size())) == ext;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash is kept so that an include name can be appended directly: "/a/b.cmd" gives "/a/". An
  // empty result turns off the lookup beside the program in start_include.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ReaderHooks& reader_hooks() {
  static ReaderHooks hooks;
  return hooks;
}

DefinedNames& defined_names() {
  static DefinedNames names;
  return names;
}

void DefinedNames::replace(const std::vector<std::string>& names) {
  names_.clear();
  // Going through add() folds the names to lower case and drops duplicates, which lets remove()
  // and contains() compare a lowered name directly.
  for (const auto& n : names) add(n);
}
void DefinedNames::add(const std::string& name) {
  if (!contains(name)) names_.push_back(lower_internal(name));
}
void DefinedNames::remove(const std::string& name) {
  std::erase(names_, lower_internal(name));
}
bool DefinedNames::contains(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), lower_internal(name)) != names_.end();
}

// text reads from bytes, so bytes must be declared first and must not move afterwards. Levels are
// therefore held by pointer: growing the vector moves the pointers, not the strings.
struct ProgramReader::Level {
  std::string bytes;
  SourceText text;
  explicit Level(std::string b) : bytes(std::move(b)), text(bytes) {}
};

// The hooks are copied here, so a later change to reader_hooks() does not reach this reader; use
// hooks() for that.
ProgramReader::ProgramReader() : hooks_(reader_hooks()) {}
ProgramReader::~ProgramReader() = default;

void ProgramReader::push_level(std::string name, std::string bytes) {
  bytes_read_ += bytes.size();
  levels_.push_back(std::make_unique<Level>(std::move(bytes)));
}

bool ProgramReader::open_file(const std::string& host_path) {
  std::string bytes;
  if (!os::read_file(host_path, bytes)) return false;
  dir_ = directory_of(host_path);
  open_buffer(host_path, std::move(bytes));
  // open_buffer clears dir_, so the directory has to be set after that call.
  dir_ = directory_of(host_path);
  return true;
}

void ProgramReader::open_buffer(const std::string& name, std::string bytes) {
  levels_.clear();
  sections_.clear();
  in_macro_ = false;
  line_number_ = 0;
  bytes_read_ = 0;
  terminal_ = false;
  dir_.clear();
  // In other kinds of source the conditional words are not acted on and reach the caller like any
  // other line.
  conditions_ = has_extension(name, ".cmd") || has_extension(name, ".mnu");
  push_level(name, std::move(bytes));
}

void ProgramReader::open_terminal() {
  levels_.clear();
  sections_.clear();
  line_number_ = 0;
  terminal_ = true;
  conditions_ = false;
}

// This is the place in the program itself, even while an include is being read; by then the "/i,"
// line is already passed, so the position is that of the line after it.
std::size_t ProgramReader::position() const { return levels_.empty() ? 0 : levels_[0]->text.position(); }

void ProgramReader::seek(std::size_t position) {
  if (levels_.empty()) return;
  levels_.resize(1);
  // After a jump the open sections no longer apply, so the lines at the target count as active
  // until a new condition says otherwise.
  sections_.clear();
  in_macro_ = false;
  levels_[0]->text.seek(position);
}

void ProgramReader::report(int error, const std::string& detail) {
  if (hooks_.report_error) hooks_.report_error(error, detail);
  else raise_error(error, detail);
}

bool ProgramReader::read_physical(std::string& line, bool& from_program) {
  if (terminal_) {
    from_program = true;
    return hooks_.read_terminal_line && hooks_.read_terminal_line(line);
  }
  while (!levels_.empty()) {
    if (levels_.back()->text.next_line(line)) {
      // Only level 0 counts as the program, which keeps line_number_ on the "/i," line while its
      // include is read.
      from_program = levels_.size() == 1;
      return true;
    }
    // The program's own level stays on the stack at its end, so position() and seek() still work
    // afterwards. A finished include is popped, and reading goes on behind the line that opened
    // it.
    if (levels_.size() == 1) return false;
    levels_.pop_back();
  }
  return false;
}

bool ProgramReader::next_line(std::string& line) {
  while (true) {
    bool from_program = false;
    if (!read_physical(line, from_program)) return false;
    if (from_program) ++line_number_;
    // Conditions come first, so that includes and members named in a false section are never
    // opened.
    if (conditions_ && handle_conditional(line)) continue;
    const std::string_view body = trim_blanks(line);
    if (begins_with_word(body, "/i,")) {
      start_include(trim_blanks(body.substr(3)));
      continue;
    }
    // A macro body keeps its `##` lines: they run when the macro does.
    if (body.starts_with('.')) {
      const StatementClass sc = classify_statement(body);
      auto is = [&sc](Kw k) { return sc.cls == class_of(k) && sc.code == code_of(k); };
      // Both marker lines are themselves returned: .macro through the in_macro_ test below,
      // .end_macro at the end of the loop unless a later test takes it. Includes are handled
      // above, so they are expanded inside a macro body too.
      if (is(Kw::macro) || is(Kw::end_macro)) in_macro_ = is(Kw::macro);
    }
    if (in_macro_) return true;
    // An open library takes every "##" line, even for an unknown member; the hook is asked only
    // when no library is open.
    if (library_open_ && body.starts_with("##")) {
      start_member(trim_blanks(body.substr(2)));
      continue;
    }
    if (hooks_.library_member && body.starts_with("##") && start_hooked_member(trim_blanks(body.substr(2)))) continue;
    return true;
  }
}

// Conditional words and the lines of false sections; true when the line is consumed.
bool ProgramReader::handle_conditional(std::string_view line) {
  const std::string_view body = trim_blanks(line);
  const bool active = sections_.empty() || sections_.back().active;
  if (!body.starts_with('#')) return !active;
  // Eight characters are enough for the longest word tested, "#ifndef " with its blank.
  const std::string lowered = lower_internal(body.substr(0, 8));
  auto opens = [&](bool value) {
    // A section inside a false one is pushed as well, so that its #endif closes it and not the
    // outer section.
    sections_.push_back({active, active && value, active && value});
    return true;
  };
  // Nested parentheses are counted: "#if(f(a)=1)" gives "f(a)=1". Without a closing one, the rest
  // of the line is taken.
  auto condition = [&](std::size_t open) {  // text between the parentheses
    int depth = 0;
    for (std::size_t i = open; i < body.size(); ++i) {
      if (body[i] == '(') ++depth;
      else if (body[i] == ')' && --depth == 0) return body.substr(open + 1, i - open - 1);
    }
    return body.substr(open + 1);
  };
  auto evaluate = [&](std::string_view text) {
    if (!active || !hooks_.evaluate_condition) return false;
    return hooks_.evaluate_condition(text).value_or(false);
  };
  if (lowered.starts_with("#ifdef ")) return opens(defined_names().contains(trim_blanks(body.substr(7))));
  if (lowered.starts_with("#ifndef ")) return opens(!defined_names().contains(trim_blanks(body.substr(8))));
  if (lowered.starts_with("#if(")) return opens(evaluate(condition(3)));
  if (lowered.starts_with("#ifnot(")) {
    // An undecided condition must be false for #ifnot as well, so simply negating evaluate() would
    // not do. The hook is therefore asked twice, first whether it can decide and then for the
    // value.
    const bool known = active && hooks_.evaluate_condition && hooks_.evaluate_condition(condition(6)).has_value();
    return opens(known && !evaluate(condition(6)));
  }
  if (lowered.starts_with("#else")) {
    if (!sections_.empty()) {
      Section& s = sections_.back();
      // After a true #ifdef, taken is set and #else turns the section off. After a false one,
      // #else turns it on and sets taken, so a second #else turns it off again.
      s.active = s.parent_active && !s.taken;
      s.taken = s.taken || s.active;
    }
    return true;
  }
  if (lowered.starts_with("#endif")) {
    if (!sections_.empty()) sections_.pop_back();
    return true;
  }
  // Other "#" lines, "##NAME" among them, go on to next_line when the section is active.
  return !active;
}

bool ProgramReader::start_include(std::string_view name) {
  // The program itself counts as a level, so ten includes can be nested below it; the eleventh is
  // refused, which also ends a file that includes itself.
  if (static_cast<int>(levels_.size()) > kMaxIncludeDepth) {
    report(kErrIncludeDepth, std::string(name));
    return false;
  }
  const std::string wanted(name);
  const std::string utf8 = os::internal_to_utf8(wanted);
  std::string path = os::host_path(utf8);
  // Only a relative name gets this second try. dir_ is the directory of the program, also for an
  // include named within another include.
  if (!os::file_exists(path) && !dir_.empty() && !wanted.empty() && wanted[0] != '/' && wanted[0] != '\\' &&
      wanted.find(':') == std::string::npos) {
    path = os::resolve_case(dir_ + utf8);  // beside the program
  }
  std::string bytes;
  if (!os::read_file(path, bytes)) {
    report(kErrFileNotFound, wanted);
    return false;
  }
  push_level(path, std::move(bytes));
  return true;
}

bool ProgramReader::open_library(const std::string& host_path) {
  std::string bytes;
  // Reading into a local first keeps the library already open when the new one cannot be read.
  if (!os::read_file(host_path, bytes)) return false;
  library_ = std::move(bytes);
  library_open_ = true;
  return true;
}

void ProgramReader::close_library() {
  library_.clear();
  library_open_ = false;
}

bool ProgramReader::start_hooked_member(std::string_view name) {
  auto member = hooks_.library_member(name);
  // The result tells whether the line is used up, not whether a member was started: false hands
  // the line back to the caller, while a member nested too deep is reported and still gives true.
  if (!member) return false;
  if (static_cast<int>(levels_.size()) > kMaxIncludeDepth) {
    report(kErrIncludeDepth, std::string(name));
    return true;
  }
  push_level(lower_internal(name), std::move(*member));
  return true;
}

// A member runs from its "##NAME" line to the next "##" line; it is read like an include.
bool ProgramReader::start_member(std::string_view name) {
  if (static_cast<int>(levels_.size()) > kMaxIncludeDepth) {
    report(kErrIncludeDepth, std::string(name));
    return false;
  }
  const std::string wanted = lower_internal(name);
  // Each lookup scans the library from its start, so the first member of that name wins.
  SourceText text(library_);
  std::string line, member;
  bool inside = false, found = false;
  while (text.next_line(line)) {
    const std::string_view body = trim_blanks(line);
    if (body.starts_with("##")) {
      if (inside) break;
      inside = found = lower_internal(trim_blanks(body.substr(2))) == wanted;
      continue;
    }
    // next_line has removed the line end, so it is put back for the new level to split on.
    if (inside) (member += line) += '\n';
  }
  // found stays true for a member without lines, so an empty member is no error.
  if (!found) {
    report(kErrUnknownMember, std::string(name));
    return false;
  }
  push_level(wanted, std::move(member));
  return true;
}

}  // namespace telun::lang
