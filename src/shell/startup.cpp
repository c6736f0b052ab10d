// startup.cpp — start-up, configuration step, interpreter thread and shutdown.
#include "shell/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/host.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/system_info.h"
#include "platform/os/text.h"
#include "shell/checked_alloc.h"
#include "shell/command_line.h"
#include "shell/function_keys.h"
#include "shell/init_file.h"
#include "shell/run_close.h"
#include "shell/run_error.h"
#include "shell/station_files.h"

namespace telun::shell {
namespace {

// Carries one run from the arguments to the exit code. run_time notes the clocks and screen size,
// configure fills the shared RunConfig, and host.exec then runs interpreter_main, which plays the
// start program and ends in shut_down. Other subsystems join in through the hook globals at set
// points, so hooks must be registered before run_time starts. The memory pool, station number and
// home directory settled in configure are what the later steps, down to writing the history file,
// rely on.
InterpreterHooks g_interpreter;
std::vector<RunHooks> g_run_hooks;
mem::BlockNumber g_file_records = 0;
int g_exit_code = 0;

constexpr std::uint64_t kMemoryCap = 2ull * 1024 * 1024 * 1024;
constexpr std::uint64_t kMemoryMinimum = 10000;

// The configured memory limit: WINTELUN_MEMORY_LIMIT in bytes (0 or unset: none).
std::uint64_t configured_memory_limit() {
  // Only the leading digits are read, so "512M" counts as 512 bytes, which is under
  // kMemoryMinimum; text without a number gives 0, no limit.
  const auto v = os::environment_variable("WINTELUN_MEMORY_LIMIT");
  return v ? std::strtoull(v->c_str(), nullptr, 10) : 0;
}

// The small-block pool: a 256th of the memory, between 1 and 16 MiB.
std::size_t pool_size_for(std::uint64_t memory) {
  // 1 GiB gives 4 MiB; 100 MiB gives 400 KiB, raised to 1 MiB. configure caps memory at 2 GiB, so
  // the largest pool it asks for is 8 MiB.
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(memory / 256, 1u << 20, 16u << 20));
}

bool is_drive_root(const std::string& win) {
  return (win.size() == 3 && win[1] == ':' && win[2] == '\\') || win == "\\";
}

// Finds out whether the home directory can be written by trying it, and leaves the answer in
// home_read_only, which write_history_file obeys. A root cannot be created as a directory, so
// there a scratch file is made and removed instead.
void probe_home(RunConfig& config) {
  // The ending backslash goes on first because is_drive_root looks for it: "C:" becomes "C:\" and
  // an empty home becomes "\", and both then count as roots.
  if (config.home_dir.empty() || config.home_dir.back() != '\\') config.home_dir += '\\';
  const std::string dir = home_host_dir();
  bool ok;
  if (is_drive_root(config.home_dir)) {
    const std::string probe = dir + "$$$.bak";
    os::File f;
    ok = f.open(probe, os::OpenMode::create);
    f.close();
    if (ok) os::remove_file(probe);
  } else {
    bool existed = false;
    ok = os::make_directory_new(dir.substr(0, dir.size() - 1), existed);
    // An existing directory passes the probe only if it can take our files.
    if (ok && existed) ok = ::access(dir.c_str(), W_OK) == 0;
  }
  config.home_read_only = !ok;
}

std::string title_for(const RunConfig& config) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, " - %03d", config.station);
  return config.window_title + suffix;
}

std::string fill_identification(const RunConfig& config) {
  std::string id = config.identification;
  // Overwrites three columns in place and stops at the end of the text, so it never lengthens it.
  // The calls below pass the last three characters of a name: "abcde" puts in "cde", and "ab" is
  // filled up with a blank.
  auto put = [&](std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < 3 && at + i < id.size(); ++i) id[at + i] = i < text.size() ? text[i] : ' ';
  };
  put(6, config.printer_config.size() > 3 ? config.printer_config.substr(config.printer_config.size() - 3) : config.printer_config);
  put(17, config.init_name.size() > 3 ? config.init_name.substr(config.init_name.size() - 3) : config.init_name);
  if (config.init_fallback) id.replace(10, 6, "INIT4W");
  return id;
}

// Says on standard error where the start program was looked for.
void report_missing_start_program(const std::string& program) {
  std::fprintf(stderr, "wintelun: start program %s not found\n", os::internal_to_utf8(program).c_str());
  if (interpreter_hooks().describe_search)
    std::fprintf(stderr, "%s", interpreter_hooks().describe_search(program).c_str());
}

void interpreter_main(RunConfig& config, bool can_type) {
  os::set_open_file_limit(200);
  load_function_keys(config);
  // The splash picture "logo.bmp" needs the picture reader, which this build has not.
  try {
    // Calling an empty std::function throws std::bad_function_call, not RunError, so each hook is
    // tested before use. Without can_open the start program counts as not found.
    const auto& hooks = interpreter_hooks();
    if (hooks.can_open && hooks.can_open(config.start_program)) {
      if (hooks.run_program) hooks.run_program(config.program_command_line);
    } else if (!can_type) {
      report_missing_start_program(config.start_program);
      g_exit_code = kExitNoStartProgram;
    } else if (hooks.run_interactive) {
      hooks.run_interactive();
    }
  } catch (const RunError& e) {
    // The error stops here so that the end hooks, shut_down and the close request below still run;
    // the exit code stays as it was.
    report_startup_error(e.number);
  }
  for (const auto& h : g_run_hooks)
    if (h.end_of_run) h.end_of_run();
  shut_down(config);
  // A close asked for from outside wins over the program's own code: a request with
  // signal_exit_code(15) gives 143 even after set_exit_code(2).
  platform::host().request_close(run_close_requested() ? run_close_exit_code() : g_exit_code);
}

}  // namespace

void set_interpreter_hooks(InterpreterHooks hooks) { g_interpreter = std::move(hooks); }
const InterpreterHooks& interpreter_hooks() { return g_interpreter; }
void add_run_hooks(RunHooks hooks) { g_run_hooks.push_back(std::move(hooks)); }
mem::BlockNumber file_records_block() { return g_file_records; }

int machine_station_number() {
  // FNV-1a over the machine identity.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : os::machine_identity()) h = (h ^ c) * 16777619u;
  return static_cast<int>(h % 1000);
}

void report_startup_error(int number) {
  std::string text;
  if (interpreter_hooks().message_text) text = interpreter_hooks().message_text(number);
  platform::MessageBox box;
  box.caption = "WinTELUN";
  box.text = "Chyba " + std::to_string(number) + (text.empty() ? "" : ": " + os::internal_to_utf8(text));
  box.icon = platform::MessageIcon::error;
  platform::host().message_box(box);
  std::fprintf(stderr, "wintelun: error %d%s%s\n", number, text.empty() ? "" : ": ", os::internal_to_utf8(text).c_str());
}

bool configure(const StartOptions& options, RunConfig& config, int& exit_code) {
  exit_code = 0;
  // 1. Memory.
  std::uint64_t memory = std::min(os::available_physical_memory(), kMemoryCap);
  if (const auto limit = configured_memory_limit(); limit > 0 && !config.compile_only) memory = std::min(memory, limit);
  config.memory_bytes = memory;
  if (memory < kMemoryMinimum) {
    report_startup_error(kErrLowMemory);
    exit_code = 1;
    return false;
  }
  // init_blocks frees the blocks held before, so it must come ahead of the new_block call in step
  // 7.
  mem::init_blocks(pool_size_for(memory));

  // 2. The command line (internal text inside), with its trailing groups.
  std::vector<std::string> internal;
  for (const auto& a : options.arguments) internal.push_back(os::utf8_to_internal(a));
  if (internal.empty()) internal.push_back("wintelun");
  apply_command_line(split_command_line(join_arguments(internal)), config);
  if (config.home_drive != 0) os::set_current_drive(config.home_drive);

  // 3. Station number.
  if (!config.station_given) config.station = machine_station_number();

  // 4., 5. Init file.
  std::string exe_dir = options.executable_path;
  if (const auto slash = exe_dir.rfind('/'); slash != std::string::npos) exe_dir.erase(slash);
  if (!load_init_file(config, exe_dir)) {
    exit_code = 1;
    return false;
  }

  // 6. Home directory probe.
  probe_home(config);

  // 7. The file records block and the temporary file's name.
  g_file_records = mem::new_block(kFileRecordsSize);
  config.temp_file = temp_file_path(config);
  const std::string temp_name = os::utf8_to_internal(config.temp_file);
  mem::write_block(g_file_records, 0, temp_name.data(), temp_name.size());

  // 8. History.
  read_history_file(config);

  // 9. Title and identification.
  config.identification = fill_identification(config);
  return true;
}

void shut_down(RunConfig& config) {
  platform::host().stop_timer(kWindowTimer);
  if (!config.temp_file.empty() && os::file_exists(config.temp_file)) os::remove_file(config.temp_file);
  const platform::PixelRect r = platform::host().window_rect();
  // Width and height become right and bottom edges: 800 by 600 at 100, 50 is kept as 100, 50, 900,
  // 650. This must precede write_history_file, which stores these four numbers.
  config.window_rect = {r.x, r.y, r.x + r.width, r.y + r.height};
  write_history_file(config);
  mem::free_block(g_file_records);
  g_file_records = 0;
}

void set_exit_code(int code) { g_exit_code = code; }

int run_time(const StartOptions& options) {
  RunConfig& cfg = config();
  // The wall clock and the tick count at one instant, so ticks turn into wall-clock time.
  cfg.start_wall_ms = os::wall_clock_ms();
  cfg.start_tick_ms = os::monotonic_ms();
  mem::clear_allocation_table();

  const std::string lang = os::system_language();
  cfg.message_code_page = (lang == "cs" || lang == "sk") ? 5 : 4;
  cfg.os_class = kLinuxOsClass;

  platform::Host& host = platform::host();
  cfg.screen_width = host.screen_width();
  cfg.screen_height = host.screen_height();

  int exit_code = 0;
  if (!configure(options, cfg, exit_code)) return exit_code;
  // Two separate loops, so that every subsystem has its settings before the first screen hook
  // runs.
  for (const auto& h : g_run_hooks)
    if (h.configured) h.configured(cfg);
  for (const auto& h : g_run_hooks)
    if (h.start_screen && !h.start_screen(cfg)) return 4;

  host.set_title(os::internal_to_utf8(title_for(cfg)));
  if (cfg.has_window_rect) {
    const auto& r = cfg.window_rect;
    if (r[2] > r[0] && r[3] > r[1]) host.set_window_rect({r[0], r[1], r[2] - r[0], r[3] - r[1]});
  }
  host.start_timer(kWindowTimer, std::chrono::milliseconds(100));
  g_exit_code = 0;
  const int code = host.exec([&cfg, &options] { interpreter_main(cfg, options.can_type); });
  // Waits for a close request in progress, then bars later ones, so the caller may destroy the
  // host once run_time has returned.
  stop_run_close_requests();
  return code;
}

}  // namespace telun::shell
