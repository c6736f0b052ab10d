// thread_blocks.cpp — .begin_thr, .end_thr and .wait_thr; the dispatcher that runs a
// collected block on slot 1 and the block workers it starts on slots 2..9.
#include "lib/thread_blocks.h"

#include <cstdio>

#include "lang/compile/keyword_ids.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "lang/vm/control_flow.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/statement_args.h"
#include "lib/pip_files.h"
#include "lib/shell_words.h"
#include "lib/thread_files.h"
#include "lib/thread_state.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/startup.h"

namespace telun::lang::threads {
namespace {

constexpr std::size_t kMaxBlockLine = 1000;

// Written by the main interpreter thread only.
bool g_collecting = false;

// Slot 2 with "bak" gives thread02.bak: twelve characters, the length by which is_thread_file()
// keeps these files out of the file table.
std::string thread_file_name(int number, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "thread%02d.%s", number, extension);
  return name;
}

std::string thread_file(int number, const char* extension) { return os::host_path(thread_file_name(number, extension)); }

void write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  os::write_file(path, text);
}

// The `|` parts of a one-line call.
std::vector<std::string> split_parts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = text.find('|', from);
    parts.emplace_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  return parts;
}

// ---- the block worker ----

void block_worker(int slot, int module, std::string call_text) {
  set_thread_index(slot);
  add_thread_count(1);
  // The slot is not marked running yet: take_module_turn() does that, and the dispatcher stays in
  // start_slot_thread() until then, so the parameters are read before it goes on to the next call.
  const std::string file = parameter_file(slot);
  std::vector<std::string> lines = file_lines(file);
  bool ok = true;
  // False means an earlier module failed: this one is passed over, and as the turn was not taken
  // there is none to release.
  if (take_module_turn(slot, module)) {
    ok = run_module_on_this_thread(module, std::move(lines), call_text, thread_file_name(slot, "bak"));
    if (!ok) set_block_failed(true);  // before the next worker can take its turn
    release_module_turn();
  }
  release_files_of(slot);
  set_slot_state(slot, SlotState::finished);
  add_thread_count(-1);
}

// ---- the dispatcher ----

struct Dispatch {
  Interpreter& in;
  std::string text;      // the collection file
  std::size_t read = 0;  // how much of it is read
  int skip = 0;          // module calls still to pass over (.testfile)

  bool next_line(std::string& line) {
    if (read >= text.size()) return false;
    std::size_t end = text.find('\n', read);
    if (end == std::string::npos) end = text.size();
    line = text.substr(read, end - read);
    read = std::min(text.size(), end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The rest of an overlong line is dropped, not read as a further line, because read already
    // stands behind its line end.
    if (line.size() > kMaxBlockLine) line.resize(kMaxBlockLine);
    return true;
  }

  void module_call(const Statement& st, const std::string& line) {
    const std::string_view args = rest_trimmed(line, st.pos);
    std::vector<std::string> params;
    if (st.cls == class_number(KeywordClass::module_call)) {
      // The parameter lines are consumed even for a module that cannot run in a block, or the
      // dispatcher would take them for statements. The end of the file closes the list as a "%"
      // line does.
      std::string l;
      while (next_line(l) && l != "%") params.push_back(l);
    } else {
      params = split_parts(args);
    }
    if (!is_block_module(st.code)) return;
    const int slot = take_worker_slot();
    write_lines(parameter_file(slot), params);
    // A call passed over has already taken its slot and overwritten that slot's parameter file;
    // only the thread is not started.
    if (skip > 0) {
      --skip;
      return;
    }
    const int module = st.code;
    start_slot_thread(slot, [slot, module, call = std::string(args)] { block_worker(slot, module, call); });
    // take_worker_slot() hands out the lowest slot that is not running, so a slot above 2 shows
    // that slot 2 was busy at that moment. The dispatcher then lets the workers finish before it
    // reads on.
    if (slot > kFirstWorkerSlot) wait_all_finished(kFirstWorkerSlot);
  }

  void wait_line(const Statement& st, const std::string& line) {
    std::size_t p = st.pos;
    skip_blanks(line, p);
    if (p >= line.size()) {
      wait_all_finished(kFirstWorkerSlot);
      clear_started();
      return;
    }
    const std::int64_t n = integer_at(line, p);
    // The last n entries, newest first: with slots 2 and 3 started and n = 1, only slot 3 is
    // collected. An n of 0 or less collects nothing, one beyond the list collects them all.
    const std::vector<int> started = started_slots();
    for (std::size_t k = 0; k < started.size() && static_cast<std::int64_t>(k) < n; ++k)
      collect_slot(started[started.size() - 1 - k]);
  }

  // .testfile name n1 [n2 [n3 [n4 [n5]]]]: n1 when the file cannot be opened, n2 when it
  // can; for a name with wildcards n3 when a file matches, n4 when none does. The number is
  // the count of module calls to pass over; -1 ends the block.
  bool testfile_line(const Statement& st, const std::string& line) {
    const std::vector<std::string> words = shell_words(rest_trimmed(line, st.pos));
    if (words.empty()) return true;
    const std::string& name = words[0];
    int outcome = 0;
    if (name.find_first_of("*?") != std::string::npos) {
      outcome = files_named(name).empty() ? 3 : 2;
    } else {
      os::File probe;
      outcome = probe.open(host_of(name), os::OpenMode::read) ? 1 : 0;
    }
    // outcome counts from 0 and words[0] is the name: a missing file gives words[1], so ".testfile
    // a.txt 2 0" passes over two module calls. A number left out counts as 0.
    const std::size_t at = static_cast<std::size_t>(outcome) + 1;
    const int n = at < words.size() ? std::atoi(words[at].c_str()) : 0;
    if (n == -1) {
      wait_all_finished(kFirstWorkerSlot);
      return false;
    }
    skip = std::max(0, n);
    return true;
  }


  // The history is the collection file up to and including the last line read, which shows how far
  // the block came.
  void keep_history() {
    os::write_file(history_file(), std::string_view(text).substr(0, read));
  }

  void run() {
    std::string line;
    for (;;) {
      if (block_failed()) {
        keep_history();
        return;
      }
      if (!next_line(line)) {
        // The last modules may still run: a failure among them is kept as well.
        wait_all_finished(kFirstWorkerSlot);
        if (block_failed()) keep_history();
        return;
      }
      Statement st;
      in.classify(line, 0, st);
      if (st.cls == class_number(KeywordClass::module_call) || st.cls == class_number(KeywordClass::module_name)) {
        module_call(st, line);
      } else if (is_command(st, Kw::wait_thr)) {
        wait_line(st, line);
      } else if (is_command(st, Kw::prefix_semi)) {
        show_line(std::string(rest_trimmed(line, st.pos)));
      } else if (is_command(st, Kw::testfile)) {
        if (!testfile_line(st, line)) return;
      }
    }
  }
};

void dispatcher() {
  set_thread_index(kDispatcherSlot);
  set_slot_state(kDispatcherSlot, SlotState::running);
  {
    WorkerInterpreter worker;
    Dispatch d{worker.interpreter(), {}};
    os::read_file(collection_file(), d.text);
    d.run();
  }
  set_slot_state(kDispatcherSlot, SlotState::finished);
}

// ---- the statements ----

Outcome stmt_begin_thr(Interpreter&, Statement& st) {
  st.pos = st.text.size();
  if (!thread_blocks_enabled()) return Outcome::next;
  // The dispatcher of an earlier block may still be reading the collection file that is emptied
  // next.
  if (threads_active() || async_running() > 0) wait_all_finished(kDispatcherSlot);
  os::write_file(collection_file(), "");
  set_block_failed(false);
  // The block itself counts as 1 and each worker adds its own, so threads_active() holds from here
  // until .wait_thr or the end of the run.
  set_thread_count(1);
  g_collecting = true;
  return Outcome::next;
}

Outcome stmt_end_thr(Interpreter&, Statement& st) {
  st.pos = st.text.size();
  if (!g_collecting) return Outcome::next;
  g_collecting = false;
  clear_started();
  reset_file_table();
  start_slot_thread(kDispatcherSlot, dispatcher);
  return Outcome::next;
}

Outcome stmt_wait_thr(Interpreter&, Statement& st) {
  const std::string_view args = rest_trimmed(st.text, st.pos);
  st.pos = st.text.size();
  // Asynchronous modules come first: when some were joined, the statement is done and a block is
  // left to the next .wait_thr.
  if (join_async_modules()) return Outcome::next;
  if (!thread_blocks_enabled()) return Outcome::next;
  if (g_collecting) {
    collect_line(collected_text(class_of(Kw::wait_thr), code_of(Kw::wait_thr), args));
    return Outcome::next;
  }
  if (!threads_active()) return Outcome::next;
  wait_all_finished(kDispatcherSlot);
  set_system_int(sv_filerr, block_failed() ? 1 : 0);
  set_thread_count(0);
  return Outcome::next;
}

bool threads_are_active() { return threads_active(); }

constexpr StatementEntry kStatements[] = {
    {Kw::begin_thr, stmt_begin_thr},
    {Kw::end_thr, stmt_end_thr},
    {Kw::wait_thr, stmt_wait_thr},
};

}  // namespace

// The index is tested first, so other threads never read g_collecting here, which has no lock.
bool collecting_block() { return thread_index() == 0 && g_collecting; }

void collect_line(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  os::append_file(collection_file(), text);
}

std::string collected_text(int cls, int code, std::string_view arguments) {
  std::string text = keyword_text(cls, code);
  if (!arguments.empty()) text += " " + std::string(arguments);
  return text;
}

std::string collection_file() { return thread_file(1, "bak"); }
std::string parameter_file(int slot) { return thread_file(slot, "bak"); }
std::string history_file() { return thread_file(1, "his"); }

std::vector<std::string> file_lines(const std::string& host_path) {
  std::string text;
  if (!os::read_file(host_path, text)) return {};
  return text_lines(text);
}

// A block still being collected is dropped without running. The waiting lines come last because
// workers may queue screen lines until they end.
void wait_at_end_of_run() {
  join_async_modules();
  g_collecting = false;
  wait_all_finished(kDispatcherSlot);
  set_thread_count(0);
  show_waiting_lines();
}

Tables thread_block_tables() {
  return Tables{.statements = kStatements, .setup = [] {
                  // The static makes the hooks go in once, however often setup is called.
                  static const bool hooked = [] {
                    set_threads_active_test(threads_are_active);
                    set_periodic_check(show_waiting_lines);
                    shell::RunHooks hooks;
                    hooks.end_of_run = wait_at_end_of_run;
                    shell::add_run_hooks(std::move(hooks));
                    return true;
                  }();
                  (void)hooked;
                }};
}

}  // namespace telun::lang::threads
