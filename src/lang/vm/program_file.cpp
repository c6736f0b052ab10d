// program_file.cpp — reading a whole program into run lines through the program source.
#include "lang/vm/program_file.h"

#include <algorithm>
#include <functional>

#include "lang/compile/keyword_ids.h"
#include "lang/compile/keywords.h"
#include "lang/compile/program_source.h"
#include "platform/os/text.h"
#include "shell/config.h"

namespace telun::lang {

void LineStore::push_back(RunLine&& line) {
  if ((size_ & kMask) == 0) chunks_.push_back(std::make_unique<RunLine[]>(kMask + 1));
  (*this)[size_++] = std::move(line);
}

Program::Program() = default;
Program::~Program() = default;

void Program::add_line(RunLine&& rl) {
  // Subroutine bodies run from the line after a header to the .end_call.
  if (rl.command() && rl.line.cls == kSubroutineMarker && rl.line.code == kSubroutineHeaderCode) {
    in_body_ = true;
  } else {
    rl.local = in_body_;
    if (rl.command() && is_command(rl.line, Kw::end_call)) in_body_ = false;
  }
  lines_.push_back(std::move(rl));
}

// Reads source lines until line `index` exists or the source ends. A line the reader could
// not take (a missing include, one nested too deep) becomes a line that raises its error
// when it runs, so that .onerr traps it and execution goes on after it.
bool Program::read_more(std::size_t index) {
  while (source_ && index >= lines_.size()) {
    ProgramLine pl;
    const auto offset = static_cast<std::uint32_t>(source_->position());
    const bool got = source_->next(pl);
    for (ReadError& e : read_errors_) {
      RunLine el;
      el.line = TokenisedLine::command(0, 0, std::move(e.detail));
      el.read_error = e.number;
      el.number = e.line;
      el.offset = offset;
      add_line(std::move(el));
    }
    read_errors_.clear();
    if (!got) {
      source_.reset();
      break;
    }
    RunLine rl;
    rl.line = std::move(pl.line);
    rl.label = std::move(pl.label);
    rl.offset = offset;
    rl.number = pl.line_number > 0 ? pl.line_number : static_cast<int>(lines_.size()) + 1;
    mark_line(rl);
    add_line(std::move(rl));
  }
  return index < lines_.size();
}

// Compiled lines carry the source line numbers of the numbering entries of the label
// table; between entries they count up by one (or stay, after a held entry: an include).
void Program::number_compiled_lines() {
  std::vector<const LabelEntry*> marks;
  for (const LabelEntry& e : labels_.entries)
    if (is_numbering(e)) marks.push_back(&e);
  std::size_t m = 0;
  int number = 0;
  bool held = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    RunLine& rl = lines_[i];
    if (!held || i == 0) ++number;
    while (m < marks.size() && marks[m]->offset <= rl.offset) {
      if (marks[m]->offset == rl.offset) {
        number = marks[m]->line;
        held = (marks[m]->flags & kLabelHeld) != 0;
      }
      ++m;
    }
    rl.number = number;
  }
}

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
  add_line(std::move(rl));
}

namespace {

// The reader's errors become lines of the program that read them.
void collect_read_errors(ProgramSource& src, std::function<void(int, const std::string&, int)> keep) {
  ProgramReader& reader = src.reader();
  reader.hooks().report_error = [&reader, keep = std::move(keep)](int number, const std::string& detail) {
    keep(number, detail, reader.line_number());
  };
}

}  // namespace

std::unique_ptr<Program> Program::from_source(std::string name, std::string bytes) {
  auto p = std::make_unique<Program>();
  p->name_ = name;
  p->source_ = std::make_unique<ProgramSource>();
  Program* const self = p.get();
  collect_read_errors(*p->source_, [self](int n, const std::string& d, int l) { self->read_errors_.push_back({n, d, l}); });
  p->source_->open_source_buffer(name + ".cmd", std::move(bytes));
  return p;
}

std::unique_ptr<Program> Program::open(std::string_view name, bool prefer_compiled) {
  if (is_terminal_name(name)) return terminal();
  const auto found = find_program(name, shell::search_directories(), prefer_compiled);
  if (!found) return nullptr;
  auto p = std::make_unique<Program>();
  p->name_ = std::string(name);
  p->file_name_ = os::utf8_to_internal(found->host_path.substr(found->host_path.rfind('/') + 1));
  p->source_ = std::make_unique<ProgramSource>();
  ProgramSource& src = *p->source_;
  Program* const self = p.get();
  collect_read_errors(src, [self](int n, const std::string& d, int l) { self->read_errors_.push_back({n, d, l}); });
  if (!src.open(*found)) return nullptr;
  p->compiled_ = src.compiled();
  if (p->compiled_) {
    // A compiled program has no sections or includes left: it is read whole.
    p->labels_ = *src.labels();
    p->read_more(kPastEnd);
    p->number_compiled_lines();
  }
  return p;
}

bool Program::locate_offset(std::uint32_t offset, std::size_t& index, std::size_t& column) const {
  // The first line that starts after the offset.
  std::size_t lo = 0, hi = lines_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (offset < lines_[mid].offset) hi = mid;
    else lo = mid + 1;
  }
  if (lo == 0) return false;
  const RunLine& l = lines_[lo - 1];
  const std::size_t head = l.line.stored_size() - l.line.args.size() - 1;
  const std::size_t into = offset - l.offset;
  if (lo == lines_.size() && compiled_ && into == l.line.stored_size()) {
    index = lines_.size();  // the end of the code: a label alone on the last line
    column = 0;
    return true;
  }
  index = lo - 1;
  column = into > head ? into - head : 0;
  return column <= l.line.args.size();
}

std::string statement_text(const TokenisedLine& line) {
  if (line.kind != LineKind::command || in_class(line, KeywordClass::plain)) return line.args;
  for (const Keyword& k : keyword_table())
    if (k.cls == line.cls && k.code == line.code) return k.text + line.args;
  return line.args;
}

}  // namespace telun::lang
