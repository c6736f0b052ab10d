// program_file.cpp — reading a whole program into run lines through the program source.
#include "lang/vm/program_file.h"

#include <algorithm>

#include "lang/compile/keyword_ids.h"
#include "lang/compile/keywords.h"
#include "lang/compile/program_source.h"
#include "shell/config.h"

namespace telun::lang {
namespace {

void read_all(ProgramSource& src, std::vector<RunLine>& lines) {
  ProgramLine pl;
  for (;;) {
    const auto offset = static_cast<std::uint32_t>(src.position());
    if (!src.next(pl)) break;
    RunLine rl;
    rl.line = std::move(pl.line);
    rl.label = std::move(pl.label);
    rl.offset = offset;
    rl.number = pl.line_number > 0 ? pl.line_number : static_cast<int>(lines.size()) + 1;
    mark_line(rl);
    lines.push_back(std::move(rl));
  }
  // Subroutine bodies run from the line after a header to the .end_call.
  bool body = false;
  for (RunLine& rl : lines) {
    if (rl.command() && rl.line.cls == kSubroutineMarker && rl.line.code == kSubroutineHeaderCode) {
      body = true;
      continue;
    }
    rl.local = body;
    if (rl.command() && is_command(rl.line, Kw::end_call)) body = false;
  }
}

}  // namespace

void mark_line(RunLine& rl) {
  const std::string_view t = rl.line.args;
  rl.marks = 0;
  if (!rl.command() || (in_class(rl.line, KeywordClass::plain) && !t.empty() && static_cast<unsigned char>(t[0]) < 0x20 && t[0] != '\t'))
    rl.marks |= mark_skipped;
  if (t.ends_with("\\\\")) rl.marks |= mark_continues;
  if (t.find('\'') != std::string_view::npos) rl.marks |= mark_apostrophe;
}

std::unique_ptr<Program> Program::terminal() {
  auto p = std::make_unique<Program>();
  p->name_ = "TI:";
  p->terminal_ = true;
  return p;
}

void Program::append_line(std::string_view text) {
  RunLine rl;
  const StatementClass sc = classify_statement(text);
  rl.line = TokenisedLine::command(sc.cls, sc.code, std::string(text.substr(sc.cls ? sc.args_start : sc.keyword_start)));
  rl.number = static_cast<int>(lines_.size()) + 1;
  mark_line(rl);
  lines_.push_back(std::move(rl));
}

std::unique_ptr<Program> Program::from_source(std::string name, std::string bytes) {
  auto p = std::make_unique<Program>();
  p->name_ = name;
  ProgramSource src;
  src.open_source_buffer(name + ".cmd", std::move(bytes));
  read_all(src, p->lines_);
  return p;
}

std::unique_ptr<Program> Program::open(std::string_view name, bool prefer_compiled) {
  if (is_terminal_name(name)) return terminal();
  const auto found = find_program(name, shell::search_directories(), prefer_compiled);
  if (!found) return nullptr;
  auto p = std::make_unique<Program>();
  p->name_ = std::string(name);
  ProgramSource src;
  if (!src.open(*found)) return nullptr;
  p->compiled_ = src.compiled();
  if (src.labels()) p->labels_ = *src.labels();
  read_all(src, p->lines_);
  return p;
}

bool Program::locate_offset(std::uint32_t offset, std::size_t& index, std::size_t& column) const {
  auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                             [](std::uint32_t off, const RunLine& l) { return off < l.offset; });
  if (it == lines_.begin()) return false;
  --it;
  index = static_cast<std::size_t>(it - lines_.begin());
  const std::size_t head = it->line.stored_size() - it->line.args.size() - 1;
  const std::size_t into = offset - it->offset;
  column = into > head ? into - head : 0;
  return column <= it->line.args.size();
}

std::string statement_text(const TokenisedLine& line) {
  if (line.kind != LineKind::command || in_class(line, KeywordClass::plain)) return line.args;
  for (const Keyword& k : keyword_table())
    if (k.cls == line.cls && k.code == line.code) return k.text + line.args;
  return line.args;
}

}  // namespace telun::lang
