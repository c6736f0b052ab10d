// run_settings.cpp — run-time settings of the number and date rules (.decimal_point,
// .year_prefix, .newari/.oldari), and the delay, stop switch and stopwatch commands
// (.delay, .stop/.nostop, .stopwatch, .stoptime).
#include <algorithm>

#include "lang/vm/dispatch.h"
#include "lang/value/expr_value.h"
#include "lang/vm/interactive.h"
#include "lang/value/number.h"
#include "lang/vm/options.h"
#include "lang/vm/statement_args.h"
#include "lang/compile/statement_text.h"
#include "lang/value/system_vars.h"
#include "platform/os/clock.h"
#include "shell/run_close.h"
#include "shell/run_error.h"

namespace telun::lang {
namespace {

constexpr std::int64_t kLongestDelay = 360000;  // hundredths: one hour

struct Timing {
  bool stop_on_key = false;          // .stop / .nostop
  std::int64_t stopwatch_ms = os::monotonic_ms();  // .stopwatch: its start (first: the run's)
};
// Shared: the run's clocks, written only by the main interpreter thread.
Timing& timing() {
  static Timing t;
  return t;
}

// .decimal_point "," — the character that number-to-text writes between the whole part and
// the places; a lone character may stand without quotes. An empty text gives back ".".
Outcome stmt_decimal_point(Interpreter&, Statement& st) {
  const std::string_view rest = rest_trimmed(st.text, st.pos);
  if (rest.empty()) raise_error(kErrBadArguments);
  std::string text;
  if (rest.size() == 1 && rest[0] != '"') {
    text = std::string(rest);
    st.pos = st.text.size();
  } else {
    skip_blanks(st.text, st.pos);
    text = eval_string(st.text, st.pos);
  }
  if (text.size() > 1) raise_error(kErrBadArguments, text);
  number_settings().decimal_point = text.empty() ? '.' : text[0];
  return Outcome::next;
}

// .year_prefix n — two-digit years below n (30..80) are 20xx, the others 19xx.
Outcome stmt_year_prefix(Interpreter&, Statement& st) {
  const std::int64_t n = integer_at(st.text, st.pos);
  if (n < 30 || n > 80) raise_error(kErrBadArguments, std::to_string(n));
  date_settings().year_threshold = static_cast<int>(n);
  return Outcome::next;
}

// .newari: exact decimal arithmetic; .oldari: arithmetic results are doubles.
template <bool Floating>
Outcome stmt_arithmetic(Interpreter&, Statement&) {
  number_format().floating = Floating;
  return Outcome::next;
}

// .delay n — waits n hundredths of a second. The break key (with .enbreak) and the time
// limit of `end -n` end it early; with .stop a key ends it too and is left for the program.
Outcome stmt_delay(Interpreter& in, Statement& st) {
  const std::int64_t n = integer_at(st.text, st.pos);
  if (n < 0 || n > kLongestDelay) raise_error(kErrBadArguments, std::to_string(n));
  const std::int64_t end = os::monotonic_ms() + n * 10;
  for (std::int64_t now = os::monotonic_ms(); now < end; now = os::monotonic_ms()) {
    if (run_options().break_enabled && break_pending()) break;
    if (shell::run_close_requested()) break;
    if (in.time_limit_ms != 0 && now >= in.time_limit_ms) break;
    const auto slice = std::chrono::milliseconds(std::min<std::int64_t>(end - now, 100));
    if (!timing().stop_on_key) {
      os::sleep_ms(static_cast<int>(slice.count()));
      continue;
    }
    if (const auto key = wait_key(slice)) {
      keep_key(*key);
      break;
    }
    if (input_closed()) break;
  }
  return Outcome::next;
}

template <bool On>
Outcome stmt_stop_switch(Interpreter&, Statement&) {
  timing().stop_on_key = On;
  return Outcome::next;
}

Outcome stmt_stopwatch(Interpreter&, Statement&) {
  timing().stopwatch_ms = os::monotonic_ms();
  return Outcome::next;
}

// .stoptime — $exstat: the hundredths of a second since .stopwatch (or since the run began).
Outcome stmt_stoptime(Interpreter&, Statement&) {
  set_system_int(sv_exstat, (os::monotonic_ms() - timing().stopwatch_ms) / 10);
  return Outcome::next;
}

constexpr StatementEntry kStatements[] = {
    {Kw::decimal_point, stmt_decimal_point},
    {Kw::year_prefix, stmt_year_prefix},
    {Kw::newari, stmt_arithmetic<false>},
    {Kw::oldari, stmt_arithmetic<true>},
    {Kw::delay, stmt_delay},
    {Kw::stop, stmt_stop_switch<true>},
    {Kw::nostop, stmt_stop_switch<false>},
    {Kw::stopwatch, stmt_stopwatch},
    {Kw::stoptime, stmt_stoptime},
};

// .enable round / .disable round: the rounding switch of divisions and rescaling.
void rounding_changed(bool on) { number_settings().rounding = on; }
constexpr OptionEntry kOptions[] = {{Kw::option_round, rounding_changed}};

void setup() {
  timing();  // the stopwatch runs from here
}

}  // namespace

Tables run_setting_tables() { return {.statements = kStatements, .options = kOptions, .setup = setup}; }

}  // namespace telun::lang
