// options.h — the run-time option switches of .enable and .disable (class-7 names), and
// the settings of the statement loop that other commands switch (.es/.ds, .enbreak).
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "lang/compile/keyword_ids.h"

namespace telun::lang {

// Option codes this subsystem reads itself.
enum OptionCode : int {
  opt_data = code_of(Kw::option_data),
  opt_display = code_of(Kw::option_display),
  opt_substitution = code_of(Kw::option_substitution),
  opt_trace = code_of(Kw::option_trace),
  opt_radian = code_of(Kw::option_radian),
  opt_rm = code_of(Kw::option_rm),
};
inline constexpr int kOptionCount = 58;   // codes 1..57

struct RunOptions {
  std::array<bool, kOptionCount> on{};
  bool break_enabled = false;     // .enbreak / .nobreak
  // How line substitution reads a line (while the substitution option is on):
  bool substitute_quoted = true;  // .estxt / .dstxt: also between double quotes
  bool doubled_apostrophe = false;  // .esdouble / .dsdouble: `''` stands for one apostrophe
  bool substitute_typed = true;   // .eitxt / .ditxt: also the lines typed in interactive mode
  bool is(int code) const { return code > 0 && code < kOptionCount && on[code]; }
};
// The switches of the interpreter thread (constant-initialised, so usable at any time).
inline constinit RunOptions g_run_options;
inline RunOptions& run_options() { return g_run_options; }

// Called when an option changes (the owning Parts react: trace log, angle unit, ...).
using OptionListener = std::function<void(int code, bool on)>;
void add_option_listener(OptionListener listener);
void set_option(int code, bool on);

// Trace writer of the debugger (Part of a later issue): the line text with its program and
// line number. Empty: nothing is written.
struct TraceHooks {
  std::function<void(std::string_view program, int line, std::string_view text)> line;
};
TraceHooks& trace_hooks();

}  // namespace telun::lang
