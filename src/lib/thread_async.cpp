// thread_async.cpp — the asynchronous module commands: atri(slot, first, second) and
// atbn(, azuz(, aspo(, aind(, asum(, aari( (slot, parameter file) start one module at once
// on a worker thread of their slot; .wait_thr joins them.
#include <atomic>

#include "lang/compile/keyword_ids.h"
#include "lang/value/system_vars.h"
#include "lang/vm/interpreter.h"
#include "lib/pip_files.h"
#include "lib/thread_blocks.h"
#include "lib/thread_state.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "screen/screen_args.h"
#include "shell/run_error.h"

namespace telun::lang::threads {
namespace {

std::atomic<bool> g_async_failed{false};
unsigned g_async_slots = 0;  // bit n: slot n started and not joined (main thread only)

void async_worker(int slot, int module, std::vector<std::string> lines, std::string name) {
  set_thread_index(slot);
  add_async_running(1);
  set_slot_state(slot, SlotState::running);
  const bool ok = run_module_on_this_thread(module, std::move(lines), {}, name);
  add_async_running(-1);
  if (!ok) g_async_failed = true;
  set_slot_state(slot, SlotState::finished);
}

// Reads `(slot,` and hands back the slot: 2..9 (error 103 otherwise).
int slot_arg(Statement& st) {
  const int slot = number_arg(st);
  if (slot < kFirstWorkerSlot || slot > kLastSlot) raise_error(kErrBadArguments, std::to_string(slot));
  if (!comma(st)) raise_error(kErrBadArguments);
  return slot;
}

void start_async(int slot, Kw module, std::vector<std::string> lines, std::string name) {
  collect_slot(slot);  // a module still running there finishes first
  const int code = code_of(module);
  start_slot_thread(slot, [slot, code, lines = std::move(lines), name = std::move(name)]() mutable {
    async_worker(slot, code, std::move(lines), std::move(name));
  });
  g_async_slots |= 1u << slot;
}

// atri(slot, first, second): %tri with the two texts as its parameter lines.
Outcome stmt_atri(Interpreter& in, Statement& st) {
  const int slot = slot_arg(st);
  std::string first = string_arg(st, stop_at_paren);
  if (!comma(st)) raise_error(kErrBadArguments);
  std::string second = string_arg(st, stop_at_paren);
  close_paren(st);
  (void)in;
  start_async(slot, Kw::call_tri, {std::move(first), std::move(second)}, "atri");
  st.pos = st.text.size();  // the rest of the line is not executed
  return Outcome::next;
}

// The other commands: (slot, parameter file).
template <Kw Module>
Outcome stmt_async_file(Interpreter&, Statement& st) {
  const int slot = slot_arg(st);
  const std::string file = string_arg(st, stop_at_paren);
  close_paren(st);
  std::string text;
  const std::string host = host_of(file);
  if (file.empty() || !os::read_file(host, text)) raise_error(kErrFileNotFound, file);
  start_async(slot, Module, file_lines(host), file);
  st.pos = st.text.size();
  return Outcome::next;
}

constexpr StatementEntry kStatements[] = {
    {Kw::atri, stmt_atri},
    {Kw::atbn, stmt_async_file<Kw::call_tbn>},
    {Kw::azuz, stmt_async_file<Kw::call_zuz>},
    {Kw::aspo, stmt_async_file<Kw::call_spo>},
    {Kw::aind, stmt_async_file<Kw::call_ind>},
    {Kw::asum, stmt_async_file<Kw::call_sum>},
    {Kw::aari, stmt_async_file<Kw::call_ari>},
};

}  // namespace

bool join_async_modules() {
  if (g_async_slots == 0) return false;
  for (int slot = kFirstWorkerSlot; slot <= kLastSlot; ++slot)
    if (g_async_slots & (1u << slot)) collect_slot(slot);
  g_async_slots = 0;
  set_system_int(sv_filerr, g_async_failed.exchange(false) ? 1 : 0);
  return true;
}

Tables async_module_tables() { return Tables{.statements = kStatements}; }

}  // namespace telun::lang::threads
