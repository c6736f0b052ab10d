// interpreter.cpp — the statement loop: fetching lines, classifying statements, dispatching
// them, and the program levels they start and end.
#include "lang/vm/interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "lang/vm/control_flow.h"
#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/interactive.h"
#include "lang/compile/keywords.h"
#include "lang/vm/options.h"
#include "lang/vm/plan_flow.h"
#include "lang/vm/run_error.h"
#include "lang/compile/statement_text.h"
#include "lang/value/variables.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/system_info.h"
#include "platform/os/text.h"
#include "shell/run_close.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

std::vector<std::function<void(int)>>& level_end_listeners() {
  static std::vector<std::function<void(int)>> listeners;
  return listeners;
}

void (*g_periodic_check)() = nullptr;  // entered at start-up, read-only after

}  // namespace

void set_periodic_check(void (*check)()) { g_periodic_check = check; }

void add_level_end_listener(std::function<void(int level)> listener) {
  level_end_listeners().push_back(std::move(listener));
}
namespace {

constexpr unsigned char kNameQuote = 0xAC;
constexpr const char* kSubstitutionFailed = "!!!Chyba substituce!!!";

// A stop of the whole run after an error report, unwinding nested statement loops.
struct RunStopped {};
// The program of the statement that started a nested loop has ended meanwhile.
struct LevelEnded {};
// An error trapped by an .onerr set outside the nested statement loop it happened in: the
// loops unwind to the trap's, which handles it (already logged, at its own line).
struct TrappedOutside {
  int number;
  std::string detail;
  int line;
};

// Replaces each apostrophe-delimited expression by its value, under the rules of the
// substitution switches: apostrophes between double quotes may be left alone, and `''` may
// stand for one apostrophe. An apostrophe without a partner stays as it is.
bool substitute(std::string_view line, std::string& out) {
  const RunOptions& rules = run_options();
  out.clear();
  bool quoted = false;
  std::size_t i = 0;
  while (i < line.size()) {
    if (os::wide_group_at(line, i)) {
      out.append(line.substr(i, os::kWideGroupSize));
      i += os::kWideGroupSize;
      continue;
    }
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (c != '\'' || (quoted && !rules.substitute_quoted)) {
      out += c;
      ++i;
      continue;
    }
    if (rules.doubled_apostrophe && i + 1 < line.size() && line[i + 1] == '\'') {
      out += '\'';
      i += 2;
      continue;
    }
    const std::size_t close = os::find_outside_wide(line, '\'', i + 1);
    if (close == std::string_view::npos) break;
    const std::string expr(line.substr(i + 1, close - i - 1));
    std::size_t pos = 0;
    try {
      out += eval_string(expr, pos);
    } catch (const RunError&) {
      return false;
    }
    if (pos < expr.size() && !rest_trimmed(expr, pos).empty()) return false;
    i = close + 1;
  }
  out.append(line.substr(std::min(i, line.size())));
  return true;
}

// Splits `"name" args` or 0xAC name 0xAC args; false when text does not start so.
bool quoted_program(std::string_view text, std::size_t pos, std::string_view& name, std::string_view& args) {
  if (pos >= text.size()) return false;
  const char q = text[pos];
  if (q != '"' && static_cast<unsigned char>(q) != kNameQuote) return false;
  std::size_t end = os::find_outside_wide(text, q, pos + 1);
  if (end == std::string_view::npos) end = text.size();
  name = text.substr(pos + 1, end - pos - 1);
  std::size_t a = std::min(text.size(), end + 1);
  skip_blanks(text, a);
  args = text.substr(a);
  return true;
}

}  // namespace

namespace {
thread_local Interpreter* t_interpreter = nullptr;  // this thread's; null until it asks
}  // namespace

Interpreter& interpreter() {
  Interpreter* in = t_interpreter;
  if (!in) [[unlikely]] {
    static Interpreter main_interpreter;
    in = t_interpreter = &main_interpreter;
  }
  return *in;
}

WorkerInterpreter::WorkerInterpreter() : interpreter_(std::make_unique<Interpreter>()), previous_(t_interpreter) {
  t_interpreter = interpreter_.get();
}
WorkerInterpreter::~WorkerInterpreter() { t_interpreter = previous_; }

// WINTELUN_KEPT_STEPS=0 (or the older TELUN_KEPT_STEPS=0) runs every statement through its
// command (to compare the two ways).
Interpreter::Interpreter()
    : steps_enabled_(os::environment_variable("WINTELUN_KEPT_STEPS")
                         .value_or(os::environment_variable("TELUN_KEPT_STEPS").value_or("1")) != "0") {}
Interpreter::~Interpreter() = default;

bool Interpreter::can_open(std::string_view name) {
  try {
    return Program::open(name, false) != nullptr;
  } catch (const RunError&) {
    return true;  // it is there; running it reports what is wrong
  }
}

int Interpreter::line_number() const {
  if (levels.empty()) return 0;
  Program& p = *levels.back().program;
  return cur_index_ < p.line_count() ? p.line(cur_index_).number : 0;
}

namespace {

// The words after a program's name on its command line, for the program to read in the
// string variable $args (their text without the blank before the first). The start program
// always has one; a later program started without arguments leaves none where there was none.
void show_arguments(std::string_view arguments, bool start) {
  if (!arguments.empty() && arguments.front() == ' ') arguments.remove_prefix(1);
  VariableArea& area = variables();
  if (start || !arguments.empty() || area.find("$args").found) area.store_string("$args", arguments);
}

}  // namespace

void Interpreter::push_level(std::unique_ptr<Program> program, std::string_view arguments) {
  ProgramLevel lv;
  lv.program = std::move(program);
  lv.loop_base = loops.size();
  lv.call_base = calls.size();
  lv.arguments = std::string(arguments);
  // The caller's current line is kept by its level's next_line; the position inside it is lost
  // (a program call ends its line).
  levels.push_back(std::move(lv));
  show_arguments(arguments, levels.size() == 1);
  ++program_starts_;
  exhausted_ = true;
}

void Interpreter::start_program(std::string_view name, std::string_view arguments) {
  if (level_number() >= kMaxLevel) raise_error(kErrLevels);
  const bool compiled = !levels.empty() && program().compiled();
  auto p = Program::open(name, compiled);
  if (!p) raise_error(kErrNoProgram, std::string(name));
  push_level(std::move(p), arguments);
}

void Interpreter::start_program(std::unique_ptr<Program> program, std::string_view arguments) {
  if (level_number() >= kMaxLevel) raise_error(kErrLevels);
  push_level(std::move(program), arguments);
}

void Interpreter::chain_program(std::string_view name, std::string_view arguments) {
  const bool compiled = program().compiled();
  auto p = Program::open(name, compiled);
  if (!p) raise_error(kErrNoProgram, std::string(name));
  end_program();
  push_level(std::move(p), arguments);
}

void Interpreter::end_program() {
  if (levels.empty()) return;
  const std::size_t lv = levels.size() - 1;
  while (!calls.empty() && calls.back().level >= lv) {
    if (calls.back().is_call) variables().close_level();
    calls.pop_back();
  }
  loops.resize(std::min(loops.size(), levels.back().loop_base));
  for (const auto& listener : level_end_listeners()) listener(static_cast<int>(lv));
  levels.pop_back();
  cur_line_ = nullptr;  // the next statement is fetched first
  exhausted_ = true;
  after_statement_ = false;
  if (!levels.empty()) {
    cur_index_ = levels.back().next_line ? levels.back().next_line - 1 : 0;
    show_arguments(levels.back().arguments, false);
  }
  // rm: after a program ends, a file "RM" that can be opened runs the line "@rm".
  if (run_options().is(opt_rm) && !run_ended) {
    const std::string rm = os::host_path("RM");
    if (os::file_exists(rm) && !os::is_directory(rm) && level_number() < kMaxLevel) {
      auto p = Program::from_source("rm", "@rm\n");
      push_level(std::move(p), {});
    }
  }
}

void Interpreter::skip_head() {
  at_head_ = false;
  after_statement_ = false;
  pos_ = 0;
}

void Interpreter::jump_to(Position p, bool after_statement) {
  // A skip past the last line (a loop or block that ends the file) ends the program there.
  if (!program().has_line(p.line)) {
    level().next_line = program().line_count();
    exhausted_ = true;
    after_statement_ = false;
    at_head_ = false;
    return;
  }
  load_line(p.line, program().line(p.line));
  level().next_line = p.line + 1;
  pos_ = std::min(p.column, cur_text_.size());
  after_statement_ = after_statement;
  at_head_ = p.column == 0 && !after_statement;
  // A jump to the start of a line takes the line as fetching does: joined, substituted, traced.
  if (at_head_ && line_needs_preparing(*cur_line_)) prepare_line();
}

bool Interpreter::peek_line(std::size_t index, std::string_view& text) {
  Program& p = program();
  if (!p.has_line(index)) return false;
  text = p.line(index).line.args;
  return true;
}

bool Interpreter::peek_line(std::size_t index, std::string_view& text, std::uint8_t& cls, std::uint8_t& code) {
  Program& p = program();
  if (!p.has_line(index)) return false;
  const TokenisedLine& line = p.line(index).line;
  text = line.args;
  cls = line.kind == LineKind::command ? line.cls : 0;
  code = line.kind == LineKind::command ? line.code : 0;
  return true;
}

void Interpreter::load_line(std::size_t index, RunLine& line) {
  cur_index_ = index;
  cur_line_ = &line;
  cur_text_ = cur_line_->line.args;
  cur_original_ = true;
  at_head_ = true;
  pos_ = 0;
  exhausted_ = false;
  after_statement_ = false;
}

bool Interpreter::read_typed_line(Program& p) {
  if (!p.is_terminal()) return false;
  std::string typed;
  if (!read_interactive_line(*this, typed)) return false;
  p.append_line(std::move(typed));
  return true;
}

inline __attribute__((always_inline)) bool Interpreter::fetch_line() {
  for (;;) {
    ProgramLevel& lv = level();
    Program& p = *lv.program;
    if (!p.has_line(lv.next_line) && !read_typed_line(p)) return false;
    const std::size_t index = lv.next_line++;
    RunLine& line = p.line(index);
    const std::uint8_t marks = line.marks;
    if (marks & mark_skipped) continue;  // empty lines, text lines of a block, control lines
    load_line(index, line);
    // Only lines that are joined, may be substituted or are traced need more than that.
    if (line_needs_preparing(line)) prepare_line();
    return true;
  }
}

void Interpreter::prepare_line() {
  Program& p = program();
  // Two backslashes at the end continue the line on the next one.
  if (cur_text_.size() >= 2 && cur_text_.ends_with("\\\\")) {
    std::string joined(cur_text_.substr(0, cur_text_.size() - 2));
    while (p.has_line(level().next_line)) {
      const std::string next = statement_text(p.line(level().next_line++).line);
      if (next.ends_with("\\\\")) {
        joined.append(next, 0, next.size() - 2);
        continue;
      }
      joined.append(next);
      break;
    }
    *buffer_ = std::move(joined);
    cur_text_ = *buffer_;
    cur_original_ = false;
  }
  if (run_options().is(opt_substitution) && (run_options().substitute_typed || !p.is_terminal()) &&
      cur_text_.find('\'') != std::string_view::npos) {
    std::string out;
    if (!substitute(cur_text_, out)) {
      // The whole line, keyword and all, becomes the marker text.
      out = kSubstitutionFailed;
      at_head_ = false;  // the marker is classified as a statement of its own
    }
    *buffer_ = std::move(out);
    cur_text_ = *buffer_;
    cur_original_ = false;
  }
  if (run_options().is(opt_trace) && trace_hooks().line) trace_hooks().line(p.name(), line_number(), cur_text_);
}

void Interpreter::classify(std::string_view text, std::size_t pos, Statement& st) { classify_here(text, pos, st); }

inline __attribute__((always_inline)) void Interpreter::classify_here(std::string_view text, std::size_t pos,
                                                                      Statement& st) {
  st.text = text;
  st.start = pos;
  RunLine* const line = cur_line_;
  if (at_head_) {
    // The line's first statement was classified when the program was read.
    at_head_ = false;
    st.cls = line->line.cls;
    st.code = line->line.code;
    st.pos = pos;
    st.prepared = cur_original_ ? &line->head_expr : nullptr;
    st.memo = cur_original_ ? &line->head_memo : nullptr;
    st.plan = cur_original_ ? &line->head_step : nullptr;
    if (in_class(st, KeywordClass::plain) && pos < text.size() && (text[pos] == '{' || text[pos] == '}')) {
      const Kw word = text[pos] == '{' ? Kw::begin : Kw::end;
      st.cls = class_of(word);
      st.code = code_of(word);
      st.pos = pos + 1;
      st.handler = handler_of(st.cls, st.code);
      st.plan = nullptr;
      return;
    }
    // The keyword is the stored one even when the text was joined or substituted.
    if (!line->head_handler) line->head_handler = handler_of(st.cls, st.code);
    st.handler = line->head_handler;
    return;
  }
  const bool cache = cur_original_ && line;
  if (cache) {
    for (auto& c : line->statements)
      if (c.pos == pos) {
        take_kept(c, st);
        return;
      }
  }
  st.prepared = nullptr;
  st.memo = nullptr;
  st.plan = nullptr;
  const char first = text[pos];
  if (first == '{' || first == '}') {
    st.cls = 15;  // braces are the block words .begin and .end
    st.code = first == '{' ? 1 : 3;
    st.pos = pos + 1;
  } else {
    const StatementClass sc = classify_statement(text.substr(pos));
    st.cls = sc.cls;
    st.code = sc.code;
    st.pos = pos + (in_class(sc, KeywordClass::plain) ? sc.keyword_start : sc.args_start);
  }
  st.handler = handler_of(st.cls, st.code);
  if (cache && line->statements.size() < kCachedStatements) {
    if (line->statements.capacity() < kCachedStatements) line->statements.reserve(kCachedStatements);
    line->statements.push_back({static_cast<std::uint32_t>(pos), UINT32_MAX, static_cast<std::uint32_t>(st.pos),
                                st.cls, st.code, st.handler, {}, {}, {}});
    st.prepared = &line->statements.back().expr;
    st.memo = &line->statements.back().memo;
    st.plan = &line->statements.back().step;
    last_kept_ = &line->statements.back();
  }
}

inline __attribute__((always_inline)) void Interpreter::take_kept(CachedStatement& c, Statement& st) {
  st.cls = c.cls, st.code = c.code, st.pos = c.args;
  st.handler = c.handler;
  st.prepared = &c.expr;
  st.memo = &c.memo;
  st.plan = &c.step;
  last_kept_ = &c;
}


void Interpreter::check_limits() {
  if (g_periodic_check) g_periodic_check();
  if (time_limit_ms != 0 && os::monotonic_ms() >= time_limit_ms) {
    time_limit_ms = 0;
    run_ended = true;
  }
  if (run_options().break_enabled && break_requested()) run_ended = true;
  if (shell::run_close_requested()) run_ended = true;  // a signal, or the window closed
}

inline __attribute__((always_inline)) Outcome Interpreter::execute(Statement& st) {
  const Handler h = st.handler;
  for (;;) {
    const Outcome o = h(*this, st);
    if (o != Outcome::next) return o;
    std::size_t p = st.pos;
    skip_blanks(st.text, p);
    if (p < st.text.size() && (st.text[p] == ',' || st.text[p] == '|')) {
      st.pos = p + 1;
      st.prepared = nullptr;  // the kept parse is the first argument group's
      st.memo = nullptr;
      st.plan = nullptr;
      continue;  // the same command on the next argument group
    }
    st.pos = p;
    return Outcome::next;
  }
}

bool Interpreter::begin_statement(Statement& st) {
  if (after_statement_) {
    after_statement_ = false;
    skip_blanks(cur_text_, pos_);
    if (pos_ < cur_text_.size() && cur_text_[pos_] == ';') ++pos_;
    else {
      exhausted_ = true;
      return false;
    }
  }
  const std::size_t from = pos_;
  skip_blanks(cur_text_, pos_);
  // A line's first command runs even without arguments (.end_do, .exit, ...).
  if (pos_ >= cur_text_.size() && !at_head_) {
    exhausted_ = true;
    return false;
  }
  const unsigned char first = static_cast<unsigned char>(pos_ < cur_text_.size() ? cur_text_[pos_] : 0);
  const bool head = at_head_;
  if (head && cur_line_->read_error) {
    // A line the reader could not take (an include): its error, then the next line.
    exhausted_ = true;
    raise_error(cur_line_->read_error, std::string(cur_line_->line.args));
  }
  if ((first == '"' || first == kNameQuote) && (!head || in_class(cur_line_->line, KeywordClass::plain))) {
    std::string_view name, args;
    quoted_program(cur_text_, pos_, name, args);
    exhausted_ = true;
    start_program(name, args);
    return false;
  }
  last_kept_ = nullptr;
  classify_here(cur_text_, pos_, st);
  if (last_kept_) last_kept_->from = static_cast<std::uint32_t>(from);
  // A stored head of the ordinary kind is run from the line's record next time.
  if (head && cur_original_ && st.handler == cur_line_->head_handler && st.pos == pos_) {
    cur_line_->head_start = static_cast<std::uint32_t>(pos_);
    cur_line_->head_plain = true;
  }
  return true;
}

void Interpreter::close_frames_above(std::size_t depth) {
  const std::size_t lv = levels.size() - 1;
  while (calls.size() > depth && calls.back().level == lv) {
    const CallFrame& f = calls.back();
    if (f.is_call) variables().close_level();
    loops.resize(std::min(loops.size(), f.loop_top));
    level().block_depth = f.block_depth;
    calls.pop_back();
  }
}

void Interpreter::run_loop(std::size_t stop_calls) {
  Statement st;  // classification sets every field for each statement
  struct Nesting {
    unsigned& n;
    explicit Nesting(unsigned& c) : n(++c) {}
    ~Nesting() { --n; }
  } nesting(loop_nesting_);
  while (!run_ended && !levels.empty() && calls.size() >= stop_calls) {
    Outcome o;
    try {
      if (exhausted_ && !fetch_line()) {
        end_program();
        continue;
      }
      if (--ticks_left_ == 0) {
        ticks_left_ = kStatementsBetweenChecks;
        check_limits();
      }
      if (at_head_ && cur_original_ && cur_line_->head_plain) {
        // The stored first statement of a line: everything about it is kept with the line.
        RunLine& line = *cur_line_;
        if (line.head_step.run) {
          if (run_planned(&line.head_step)) return;
          continue;
        }
        at_head_ = false;
        pos_ = line.head_start;
        st.text = line.line.args;  // equal to cur_text_; read from the line, not the fresh store
        st.start = st.pos = pos_;
        st.cls = line.line.cls;
        st.code = line.line.code;
        st.handler = line.head_handler;
        st.prepared = &line.head_expr;
        st.memo = &line.head_memo;
        st.plan = &line.head_step;
      } else if (CachedStatement* c; !at_head_ && !after_statement_ && cur_original_ && cur_line_ && (c = cur_line_->kept_at(pos_))) {
        // A later statement of a stored line met at the same place as last time.
        if (c->step.run) {
          if (run_planned(&c->step)) return;
          continue;
        }
        pos_ = c->pos;
        st.text = cur_text_;
        st.start = pos_;
        take_kept(*c, st);
      } else if (!begin_statement(st)) {
        continue;
      }
      const bool plan_it = st.plan && !st.plan->tried;
      const std::uint64_t starts = program_starts_;
      const std::size_t index = cur_index_, start = st.start, args = st.pos;
      RunLine* const line = cur_line_;
      o = execute(st);
      if (plan_it && starts == program_starts_) plan_statement(st, o, index, line, start, args);
    } catch (const RunError& e) {
      if (e.number >= 0 && trap.kind != ErrorTrap::Kind::none && trap.nesting < loop_nesting_) {
        log_run_error(*this, e.number);
        throw TrappedOutside{e.number, e.detail, line_number()};
      }
      if (!handle_error(e.number, e.detail)) {
        stopped_by_error = true;
        run_ended = true;
      }
      continue;
    } catch (const std::bad_alloc&) {
      // Memory ran out inside a statement: the memory error, with the parse store emptied.
      clear_expression_cache();
      if (!handle_error(kErrLowMemory, "")) {
        stopped_by_error = true;
        run_ended = true;
      }
      continue;
    } catch (const TrappedOutside& t) {
      if (trap.nesting < loop_nesting_) throw;
      trap_run_error(*this, t.number, t.line);
      continue;
    } catch (const RunStopped&) {
      run_ended = true;
      continue;
    } catch (const LevelEnded&) {
      continue;
    }
    if (!apply_outcome(st, o)) return;
  }
}

bool Interpreter::apply_outcome(const Statement& st, Outcome o) {
  switch (o) {
    case Outcome::next:
      if (st.pos < cur_text_.size() && cur_text_[st.pos] == ';') pos_ = st.pos + 1;
      else exhausted_ = true;
      break;
    case Outcome::go_on:
      if (st.pos < cur_text_.size()) pos_ = st.pos;
      else exhausted_ = true;
      break;
    case Outcome::line_done:
      exhausted_ = true;
      break;
    case Outcome::jump:
      break;
    case Outcome::end_program:
      end_program();
      break;
    case Outcome::leave:
      return false;
  }
  return true;
}

PlanStep* Interpreter::step_command(PlanStep& s) {
  // The loop's state at the statement, as when the loop runs it: an error it raises is
  // reported and trapped here.
  leave_plan_at(s.index, *s.line, s.from);
  at_head_ = false;
  Statement st;
  st.text = cur_text_;
  st.start = s.start;
  st.pos = s.args;
  st.cls = s.cls;
  st.code = s.code;
  st.handler = s.handler;
  st.prepared = s.prepared;
  st.memo = s.memo;
  const std::uint64_t starts = program_starts_;
  const Outcome o = execute(st);
  if (starts == program_starts_) {
    if (o == Outcome::next && st.pos == s.end) return step_next(s);
    if (o == Outcome::line_done) return step_line_done(s);
  }
  leave_pending_ = !apply_outcome(st, o);
  return nullptr;
}

void Interpreter::plan_statement(Statement& st, Outcome o, std::size_t index, RunLine* line, std::size_t start,
                                 std::size_t args) {
  // No program started meanwhile, so the statement's program is still there (an ended
  // level is never replaced without a start); a terminal's lines move as it grows.
  if (!steps_enabled_ || levels.empty() || st.plan == nullptr || line == nullptr || program().is_terminal() ||
      !st.prepared)
    return;
  if (o == Outcome::end_program || o == Outcome::leave) return;
  PlanStep& step = *st.plan;
  std::uint32_t from = kHeadStep;
  if (&step != &line->head_step) {
    const auto kept = std::find_if(line->statements.begin(), line->statements.end(),
                                   [&](const CachedStatement& c) { return &c.step == &step; });
    if (kept == line->statements.end()) return;
    from = kept->from;
  }
  step.tried = true;
  if (const Planner planner = planner_of(st.cls, st.code)) {
    step.index = static_cast<std::uint32_t>(index);
    step.line = line;
    step.from = from;
    step.handler = st.handler;
    step.cls = st.cls;
    step.code = st.code;
    step.start = static_cast<std::uint32_t>(start);
    step.args = static_cast<std::uint32_t>(args);
    step.prepared = st.prepared;
    step.memo = st.memo;
    planner(*this, st, o, step);
  }
}

void Interpreter::run_nested(const std::function<void()>& enter) {
  // The statement being executed keeps its line; the nested loop gets a line buffer of its
  // own and the caller's line is put back afterwards.
  const std::size_t saved_index = cur_index_;
  const std::string_view saved_text = cur_text_;
  const bool saved_original = cur_original_;
  const std::shared_ptr<std::string> held = buffer_;
  const std::size_t saved_pos = pos_;
  const std::size_t saved_next = level().next_line;
  const std::size_t saved_levels = levels.size();
  const auto restore = [&] {
    // The nested loop's buffer serves the next nested loop when nothing else holds it.
    if (buffer_.use_count() == 1 && spare_buffers_.size() < kSpareBuffers) spare_buffers_.push_back(std::move(buffer_));
    buffer_ = held;
    cur_index_ = saved_index;
    cur_line_ = saved_index < program().line_count() ? &program().line(saved_index) : nullptr;
    cur_text_ = saved_text;
    cur_original_ = saved_original;
    pos_ = saved_pos;
    level().next_line = saved_next;
    exhausted_ = false;
    after_statement_ = false;
    at_head_ = false;
  };
  if (spare_buffers_.empty()) {
    buffer_ = std::make_shared<std::string>();
  } else {
    buffer_ = std::move(spare_buffers_.back());
    spare_buffers_.pop_back();
    buffer_->clear();
  }
  const std::size_t depth = calls.size();
  try {
    enter();
  } catch (...) {
    // A frame opened before the error (a bad parameter list) must not outlive it.
    while (calls.size() > depth) {
      if (calls.back().is_call) variables().close_level();
      calls.pop_back();
    }
    restore();
    throw;
  }
  if (calls.size() > depth) {
    try {
      run_loop(depth + 1);
    } catch (const TrappedOutside&) {
      while (levels.size() > saved_levels) end_program();
      close_frames_above(depth);
      restore();
      throw;
    }
  }
  if (run_ended) throw RunStopped{};
  // The subroutine ended the caller's program (.exit): its statement cannot go on.
  if (levels.size() < saved_levels) throw LevelEnded{};
  restore();
}

Value Interpreter::call_from_expression(std::string_view name, std::vector<Value> args) {
  run_nested([&] { enter_subroutine(*this, name, std::move(args), true, Position{cur_index_, pos_}); });
  Value result;
  if (pending_result) result = std::move(*pending_result);
  pending_result.reset();
  return result;
}

void Interpreter::run_statement_nested(std::string_view statement) {
  run_nested([&] {
    *buffer_ = statement;
    cur_text_ = *buffer_;
    cur_original_ = false;
    at_head_ = false;
    Statement st;
    classify(cur_text_, 0, st);
    execute(st);
  });
}

bool Interpreter::handle_error(int number, const std::string& detail) {
  return dispatch_run_error(*this, number, detail);
}

void Interpreter::run_command_line(std::string_view line) {
  run_ended = false;
  stopped_by_error = false;
  std::string_view name, args;
  try {
    if (quoted_program(line, 0, name, args)) {
      start_program(name, args);
    } else {
      auto p = Program::from_source("", std::string(line) + "\n");
      push_level(std::move(p), {});
    }
  } catch (const RunError& e) {
    handle_error(e.number, e.detail);
    return;
  }
  run_loop(0);
  while (!levels.empty()) end_program();
  run_ended = false;
}

void Interpreter::run_interactive() {
  run_ended = false;
  push_level(Program::terminal(), {});
  run_loop(0);
  while (!levels.empty()) end_program();
  run_ended = false;
}

}  // namespace telun::lang
