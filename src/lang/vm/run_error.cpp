// run_error.cpp — trapping, logging and reporting run-time errors.
#include "lang/vm/run_error.h"

#include <cstdio>

#include "lang/vm/control_flow.h"
#include "lang/vm/error_log.h"
#include "lang/vm/interactive.h"
#include "lang/vm/interpreter.h"
#include "lang/compile/keyword_ids.h"
#include "lang/compile/message_file.h"
#include "lang/compile/tokeniser.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "shell/config.h"
#include <mutex>
#include "lang/value/system_vars.h"
#include "lang/value/variables.h"
#include "platform/host.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "shell/run_error.h"
#include "shell/startup.h"

namespace telun::lang {
namespace {

thread_local bool t_background = false;

// Shared: the message file, loaded once and read under g_messages_mutex.
std::mutex g_messages_mutex;
bool g_messages_loaded = false;
MessageFile g_messages;

void load_messages() {
  g_messages_loaded = true;
  g_messages = MessageFile();
  for (const auto& d : shell::search_directories())
    if (g_messages.load_file(os::host_path(os::internal_to_utf8(d + "chb.")))) return;
  if (g_messages.load_file(os::host_path("chb."))) return;
  if (g_messages.load_file(shell::home_host_dir() + "chb.")) return;
  // The run time's own copy, built beside the executable.
  std::string exe = os::executable_path();
  exe.erase(exe.rfind('/') + 1);
  g_messages.load_file(exe + "chb.");
}

// The text of the statement line for the log: the stored line has lost its keyword (and a
// resolved jump its label), which are put back in front.
std::string logged_line_text(Interpreter& in) {
  const std::string text(in.line_text());
  if (in.levels.empty() || in.line_index() >= in.program().line_count()) return text;
  const RunLine& rl = in.program().line(in.line_index());
  if (!rl.command() || in_class(rl.line, KeywordClass::plain) || rl.read_error) return text;
  TokenisedLine head = rl.line;
  std::string label;
  if (is_resolved_jump(head.cls)) {
    for (const auto& e : in.program().labels().entries)
      if (e.offset == head.target && !e.name.empty()) label = e.name;
    head.cls = 6;  // a resolved jump keeps its command's code
  }
  head.args.clear();
  const std::string keyword = statement_text(head);
  if (keyword.empty() || lower_internal(text).starts_with(lower_internal(keyword))) return text;
  return keyword + (label.empty() ? "" : " " + label) + text;
}

void log_error(Interpreter& in, int number, const std::string& text) {
  ErrorLogEntry e;
  e.when = static_cast<std::time_t>(os::wall_clock_ms() / 1000);
  for (std::size_t i = 0; i < in.levels.size(); ++i) {
    ErrorLogEntry::Place place;
    place.program = in.levels[i].program->name();
    // An outer level is at the line that started the next one.
    const std::size_t next = in.levels[i].next_line;
    Program& p = *in.levels[i].program;
    place.line = i + 1 == in.levels.size() ? in.line_number()
                 : next > 0 && next - 1 < p.line_count() ? p.line(next - 1).number
                                                          : 0;
    e.levels.push_back(place);
  }
  e.error_text = text.empty() ? "error " + std::to_string(number) : text;
  e.line_text = logged_line_text(in);
  append_error_log(e);
}

void show_report(Interpreter& in, int number, const std::string& text, const std::string& detail) {
  const std::string program = in.levels.empty() ? std::string() : in.program().name();
  std::string message = text;
  if (!detail.empty()) message += (message.empty() ? "" : " ") + detail;
  const std::string utf8 = os::internal_to_utf8(message);
  platform::Host& host = platform::host();
  if (number < 0) {
    platform::MessageBox box;
    box.caption = t_background ? "Chyba thread" : "WinTELUN";
    box.text = os::internal_to_utf8(program) + ":" + std::to_string(in.line_number()) + " " + utf8;
    box.icon = platform::MessageIcon::warning;
    box.beep = true;
    host.beep();
    host.message_box(box);
    return;
  }
  // A background thread's report never waits for a key: the key reader is the main program's.
  if (host.name() == "headless" && !t_background) {
    // FILE:LINE: as compilers write it, so that an editor can jump there.
    const std::string file = in.levels.empty() ? std::string() : in.program().file_name();
    std::fprintf(stderr, "%s:%d: error %d: %s\n", os::internal_to_utf8(file).c_str(), in.line_number(), number,
                 utf8.c_str());
    std::fflush(stderr);
  } else {
    platform::MessageBox box;
    box.caption = t_background ? "Chyba thread" : "WinTELUN";
    box.text = os::internal_to_utf8(program) + ":" + std::to_string(in.line_number()) + "\n" + utf8;
    box.icon = platform::MessageIcon::error;
    host.message_box(box);
    return;
  }
  read_key();  // the report waits for a key
}

}  // namespace

void set_thread_context(bool background) { t_background = background; }

std::string message_text(int number) {
  std::lock_guard lock(g_messages_mutex);
  if (!g_messages_loaded) load_messages();
  return g_messages.text(number).value_or(std::string());
}

void reload_message_file() {
  std::lock_guard lock(g_messages_mutex);
  g_messages_loaded = false;
}

void report_warning(Interpreter& in, int number, const std::string& detail) {
  const std::string text = message_text(number);
  log_error(in, number, text);
  show_report(in, -number, text, detail);
}

void log_run_error(Interpreter& in, int number) { log_error(in, number, message_text(number)); }

void trap_run_error(Interpreter& in, int number, int line) {
  const ErrorTrap trap = in.trap;
  in.trap = {};
  set_system_int(sv_filerr, number);
  set_system_int(sv_poc1, line);
  in.close_frames_above(trap.calls);
  if (trap.kind == ErrorTrap::Kind::label) {
    Position at;
    if (!find_label(in, trap.label, at)) {  // reported instead
      if (!dispatch_run_error(in, kErrUnknownLabel, trap.label)) {
        in.stopped_by_error = true;
        in.run_ended = true;
      }
      return;
    }
    in.jump_to(at);
    return;
  }
  variables().store_logical("error", true);
  in.finish_line();
}

bool dispatch_run_error(Interpreter& in, int number, const std::string& detail) {
  const std::string text = message_text(number < 0 ? -number : number);
  log_error(in, number, text);
  if (number < 0) {
    show_report(in, number, text, detail);
    in.finish_line();
    return true;
  }
  if (in.trap.kind != ErrorTrap::Kind::none) {
    trap_run_error(in, number, in.line_number());
    return true;
  }
  show_report(in, number, text, detail);
  // A background module's failure reaches the program through .wait_thr ($filerr).
  if (!t_background) shell::set_exit_code(kErrorExitCode);
  return false;
}

}  // namespace telun::lang
