// module_runner.cpp — module calls in programs: the class-4 block form and the class-5
// one-line form, and the handler table they dispatch through.
#include "data/modules/module_runner.h"

#include <array>
#include <cassert>
#include <string>
#include <vector>

#include "lang/compile/keywords.h"
#include "lang/compile/statement_text.h"
#include "lang/vm/interactive.h"
#include "lang/vm/interpreter.h"
#include "lang/vm/registry.h"
#include "lib/thread_blocks.h"
#include "lib/thread_state.h"
#include "shell/run_error.h"

namespace telun::data::modules {
namespace {

using lang::Interpreter;
using lang::Outcome;
using lang::Statement;

std::array<ModuleHandler, kLastModuleCode + 1>& handlers() {
  static std::array<ModuleHandler, kLastModuleCode + 1> table{};
  return table;
}

// Runs the call and goes on at `after`; a module that found no more keys ends the run.
Outcome run_and_continue(Interpreter& in, ModuleCall& call, lang::Position after) {
  in.jump_to(after);
  run_module(call);
  if (call.params.closed()) return lang::no_more_input(in);
  return Outcome::jump;
}

// While a thread block is collected, the call goes into the collection file instead: its
// line and, for the block form, its parameter lines and the closing `%`.
Outcome collect_call(Interpreter& in, Statement& st, const std::vector<std::string>* lines, std::size_t after) {
  namespace threads = lang::threads;
  threads::collect_line(threads::collected_text(st.cls, st.code, lang::rest_trimmed(st.text, st.pos)));
  if (lines) {
    for (const auto& l : *lines) threads::collect_line(l);
    threads::collect_line("%");
  }
  st.pos = st.text.size();
  in.jump_to({after, 0});
  return Outcome::jump;
}

// `%xxx` with its block: the text lines after the call up to the line holding only `%`.
Outcome block_call(Interpreter& in, Statement& st) {
  std::vector<std::string> lines;
  std::size_t i = in.line_index() + 1;
  auto& program = in.program();
  for (; program.has_line(i) && !program.line(i).command(); ++i) lines.push_back(program.line(i).line.args);
  if (program.has_line(i)) {
    const auto& l = program.line(i).line;
    if (lang::in_class(l, lang::KeywordClass::plain) && l.code == lang::kPercentLine) ++i;
  }
  if (lang::threads::collecting_block()) return collect_call(in, st, &lines, i);
  ModuleParameters params(std::move(lines));
  ModuleCall call{st.code, lang::rest_trimmed(st.text, st.pos), params, in};
  st.pos = st.text.size();
  return run_and_continue(in, call, {i, 0});
}

// `xxx^ a|b|c`: the parameters on the call line.
Outcome line_call(Interpreter& in, Statement& st) {
  if (lang::threads::collecting_block()) return collect_call(in, st, nullptr, in.line_index() + 1);
  const std::string_view text = lang::rest_trimmed(st.text, st.pos);
  ModuleParameters params = ModuleParameters::from_call_text(text);
  ModuleCall call{st.code, text, params, in};
  st.pos = st.text.size();
  return run_and_continue(in, call, {in.line_index() + 1, 0});
}

// A module on a background thread: its parameters are the lines of its parameter file.
void run_thread_module(Interpreter& in, int code, std::string_view call_text, std::vector<std::string> lines) {
  ModuleParameters params(std::move(lines));
  ModuleCall call{code, call_text, params, in};
  run_module(call);
}

constexpr lang::ClassEntry kClasses[] = {
    {lang::class_number(lang::KeywordClass::module_call), block_call, nullptr, false},
    {lang::class_number(lang::KeywordClass::module_name), line_call, nullptr, false},
};

}  // namespace

void register_modules(std::span<const ModuleEntry> modules) {
  for (const auto& m : modules) {
    assert(m.code >= 1 && m.code <= kLastModuleCode);
    auto& slot = handlers()[static_cast<std::size_t>(m.code)];
    assert(slot == nullptr || slot == m.handler);
    slot = m.handler;
  }
}

bool module_available(int code) {
  return code >= 1 && code <= kLastModuleCode && handlers()[static_cast<std::size_t>(code)] != nullptr;
}

void run_module(ModuleCall& call) {
  if (call.code < 1 || call.code > kLastModuleCode) raise_error(kErrUnknownModule);
  const ModuleHandler handler = handlers()[static_cast<std::size_t>(call.code)];
  if (!handler) raise_error(kErrNotAvailable);
  handler(call);
}

void open_module_runner() {
  lang::open_tables({.classes = kClasses});
  lang::threads::set_module_runner(run_thread_module);
}

}  // namespace telun::data::modules
