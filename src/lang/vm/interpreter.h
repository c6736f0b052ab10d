// interpreter.h — the statement interpreter: program levels, the call and loop stacks, the
// current line and the statement loop that dispatches each statement to its family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/value/expr_value.h"
#include "lang/value/interpreter_context.h"
#include "lang/vm/program_file.h"
#include "lang/value/value.h"

namespace telun::lang {

inline constexpr int kMaxLevel = 49;       // deepest program level
inline constexpr std::size_t kMaxCalls = 49;
inline constexpr std::size_t kMaxLoops = 50;
// The break key and the time limit are looked at once every this many statements.
inline constexpr unsigned kStatementsBetweenChecks = 1024;

// What a command family tells the statement loop after a statement.
enum class Outcome : int {
  next,         // look at the character after the statement: `;`, `,`/`|` or the line end
  go_on,        // the rest of the line, from pos, is the next statement (.if that held)
  line_done,    // fetch the next line
  jump,         // the position was set (jump_to); continue there
  end_program,  // .exit: end the current program
  leave,        // the expression call that started this statement loop has returned
};

struct Statement {
  std::string_view text;   // the whole current line
  std::size_t start = 0;   // where the statement starts (its keyword)
  std::size_t pos = 0;     // scan position: after the keyword when a handler is called
  std::uint8_t cls = 0, code = 0;
  Handler handler = nullptr;  // the handler of cls and code (set by classification)
  // The parsed form of the statement's expression kept with its program line (null when the
  // line text is not the stored one: joined or substituted). A handler fills it on first use.
  Prepared* prepared = nullptr;
  // What the handler learnt about this statement's text on an earlier run, kept with the
  // program line under the same condition as prepared (null: work it out from the text).
  StatementMemo* memo = nullptr;
  // Its planned step, kept with the program line under the same condition (null: none).
  PlanStep* plan = nullptr;
};


struct Position {
  std::size_t line = 0;
  std::size_t column = 0;
};

struct ProgramLevel {
  std::unique_ptr<Program> program;
  std::size_t next_line = 0;    // index of the line to fetch next
  std::size_t loop_base = 0;    // loop-stack top at the start of the level
  std::size_t call_base = 0;    // call depth at the start
  int block_depth = 0;          // open .begin / `{` blocks being executed
  std::string arguments;        // the argument text the program was started with
};

struct CallFrame {
  bool is_call = false;         // .call (own scope) or .gosub
  std::size_t level = 0;        // program level of the caller
  Position ret;                 // where execution continues after the return
  int line_number = 0;
  std::size_t loop_top = 0;
  int block_depth = 0;
  std::size_t body_start = 0;   // .call: the subroutine's header line (bounds its label scan)
  bool wants_value = false;     // made by an expression (.return(value) hands a value back)
  std::optional<Value> result;
};

struct LoopEntry {
  std::size_t line = 0;         // the .do line
  int number = 0;
  bool returning = false;       // .end_do was reached: the .do condition is evaluated again
};

// The .onerr trap.
// The .onerr trap, and where it was set: an error in a subroutine, also one called from an
// expression (a nested statement loop), is handled after the frames opened since are closed.
struct ErrorTrap {
  enum class Kind { none, label, next_line } kind = Kind::none;
  std::string label;
  std::size_t calls = 0;     // call depth when it was set
  unsigned nesting = 0;      // statement loop nesting when it was set
};

// Called with the level number whenever a program level ends (families that keep state per
// level, such as the user files, drop it there).
void add_level_end_listener(std::function<void(int level)> listener);
// Called on every look at the break key and the time limit (every kStatementsBetweenChecks
// statements): what other threads left for the program's thread (their screen lines).
void set_periodic_check(void (*check)());

class Interpreter {
 public:
  Interpreter();
  ~Interpreter();

  // Runs a command line (`"prog" args`, 0xAC prog 0xAC args, or any statement line) at a new
  // level 0 until everything it started has ended.
  void run_command_line(std::string_view line);
  // Interactive mode: the terminal device "TI:" at level 0.
  void run_interactive();
  // Whether a program of that name can be opened.
  static bool can_open(std::string_view name);

  // ---- state used by the command families ----
  VariableArea& vars = variables();  // the variables of this thread, at hand for kept steps
  std::vector<ProgramLevel> levels;
  std::vector<CallFrame> calls;
  std::vector<LoopEntry> loops;
  ErrorTrap trap;
  bool run_ended = false;       // bye, `/`, or a stop: every level ends
  bool stopped_by_error = false;
  std::int64_t time_limit_ms = 0;   // monotonic deadline set by `end -n` (0 none)
  int close_greyed = 0;              // `@` prefixes seen
  std::optional<Value> pending_result;  // .return(value) of an expression call

  ProgramLevel& level() { return levels.back(); }
  Program& program() { return *levels.back().program; }
  int level_number() const { return static_cast<int>(levels.size()) - 1; }

  // The current line and where it came from.
  std::size_t line_index() const { return cur_index_; }
  int line_number() const;
  std::string_view line_text() const { return cur_text_; }

  // Moves execution to a line and column of the current program.
  // after_statement: the position is the end of a statement (`;` may follow).
  void jump_to(Position p, bool after_statement = false);
  // Replaces the rest of execution of the current line (handlers that consumed lines).
  void finish_line() { exhausted_ = true; }
  // After jump_to: the line's first statement is passed over (an .else whose branch runs).
  void skip_head();
  // The next line of the current program, without executing it (block skips, parameter
  // blocks). false at the end of the file.
  bool peek_line(std::size_t index, std::string_view& text);
  // The same with the line's command class and code (0 and 0 for a text line).
  bool peek_line(std::size_t index, std::string_view& text, std::uint8_t& cls, std::uint8_t& code);

  // Starts a program at a new level: name and argument text. Error 125 at level 49.
  void start_program(std::string_view name, std::string_view arguments);
  // The same for a program already read (a library member or a macro body).
  void start_program(std::unique_ptr<Program> program, std::string_view arguments);
  // .chain: the named program replaces the current one at the same level.
  void chain_program(std::string_view name, std::string_view arguments);
  // Ends the current program level (files closed, frames and loops of the level dropped).
  void end_program();

  // A call of a TELUN subroutine from an expression (the evaluators' hook).
  Value call_from_expression(std::string_view name, std::vector<Value> args);
  // Executes one statement (".call name()", ".gosub name") from within the current
  // statement and runs the statement loop until the frames it opened are closed again.
  void run_statement_nested(std::string_view statement);

  // Handles a raised error at the current statement: log, trap or report.
  // Returns true when execution goes on (trapped or a warning).
  bool handle_error(int number, const std::string& detail);
  // How many statement loops run inside each other (expression calls nest them).
  unsigned loop_nesting() const { return loop_nesting_; }
  // Closes the call frames of the current level above depth (their scopes, loops, blocks).
  void close_frames_above(std::size_t depth);

  // Statement classification of text at pos (blanks skipped first); sets st.
  void classify(std::string_view text, std::size_t pos, Statement& st);

  // ---- how a kept step goes on (lang/plan_flow.h): each returns the next step, or null
  // with the statement loop's state left there ----
  PlanStep* step_next(PlanStep& s);       // the statement ended at s.end
  PlanStep* step_rest(PlanStep& s);       // the rest of the line from s.rest
  PlanStep* step_branch(PlanStep& s);     // the .else part from s.branch
  PlanStep* step_line_done(PlanStep& s);  // the next line
  PlanStep* step_jump(PlanStep& s, std::size_t line);  // the start of a line
  // Runs s's command at its statement's place (plan_command, and every step's way when its
  // short form does not fit).
  PlanStep* step_command(PlanStep& s);

 private:
  friend struct InterpreterTestAccess;
  void run_loop(std::size_t stop_calls);
  // Runs enter() (which opens a call frame or executes a statement), then the statement
  // loop until the frames it opened are closed; the caller's line is put back.
  void run_nested(const std::function<void()>& enter);
  bool fetch_line();
  // At the end of the terminal device's lines: the next typed line (false: none).
  bool read_typed_line(Program& p);
  void load_line(std::size_t index, RunLine& line);
  void prepare_line();
  Outcome execute(Statement& st);
  // Everything before a statement other than a kept line head: the `;` after the last one,
  // blanks, a quoted program name, classification. false: no statement to run here.
  bool begin_statement(Statement& st);
  void take_kept(CachedStatement& c, Statement& st);
  void classify_here(std::string_view text, std::size_t pos, Statement& st);
  void check_limits();
  // Runs kept steps from `step` (of the current line) until one hands over; true when the
  // statement loop is to return (a command's outcome was `leave`).
  bool run_planned(PlanStep* step);
  // What the statement loop does after a statement's outcome; false: leave.
  bool apply_outcome(const Statement& st, Outcome o);
  // After execute() of a statement of line index that started at start with its arguments
  // at args: lets the statement's family plan it.
  void plan_statement(Statement& st, Outcome o, std::size_t index, RunLine* line, std::size_t start,
                      std::size_t args);
  PlanStep* step_later(PlanStep& s, std::size_t from, PlanStep*& follow);
  PlanStep* step_fetch(PlanStep& s);
  PlanStep* step_jump_far(PlanStep& s, std::size_t line);
  // The statement loop goes on at text position from of a line (kHeadStep: its head).
  void leave_plan_at(std::size_t index, RunLine& line, std::uint32_t from);
  void push_level(std::unique_ptr<Program> program, std::string_view arguments);

  CachedStatement* last_kept_ = nullptr;  // the kept statement classification last used
  std::size_t cur_index_ = 0;
  RunLine* cur_line_ = nullptr;  // the line at cur_index_ once loaded
  std::string_view cur_text_;
  // The current line when joined or substituted; a nested statement loop gets a buffer of
  // its own so that the caller's statement text stays valid.
  std::shared_ptr<std::string> buffer_ = std::make_shared<std::string>();
  static constexpr std::size_t kSpareBuffers = 4;
  std::vector<std::shared_ptr<std::string>> spare_buffers_;  // of nested loops that ended
  bool cur_original_ = true;    // cur_text_ is the program line as stored (cache usable)
  std::size_t pos_ = 0;
  bool exhausted_ = true;
  bool after_statement_ = false;
  bool at_head_ = false;        // the next statement is the line's first (classified already)
  bool leave_pending_ = false;  // a command run by a step returned `leave`
  bool steps_enabled_ = true;   // kept steps are made (WINTELUN_KEPT_STEPS=0: never)
  std::uint64_t program_starts_ = 0;  // programs pushed so far (a statement's plan stays valid)
  unsigned ticks_left_ = kStatementsBetweenChecks;
  unsigned loop_nesting_ = 0;
};

// This thread's interpreter: the main interpreter thread's unless a worker entered its own.
Interpreter& interpreter();

// A worker thread's own interpreter: its context (variables, expression caches, evaluation
// depth) and its program levels, stacks and line buffers. Made on the thread that uses it,
// which it enters while it lives.
class WorkerInterpreter {
 public:
  WorkerInterpreter();
  ~WorkerInterpreter();
  WorkerInterpreter(const WorkerInterpreter&) = delete;
  WorkerInterpreter& operator=(const WorkerInterpreter&) = delete;

  Interpreter& interpreter() { return *interpreter_; }

 private:
  InterpreterContext context_;
  ContextScope scope_{context_};
  std::unique_ptr<Interpreter> interpreter_;  // made inside scope_: its variables are context_'s
  Interpreter* previous_;
};

}  // namespace telun::lang
