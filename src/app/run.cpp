// run.cpp — chooses the host, starts the run time, writes the end-of-run outputs.
#include "app/run.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/subsystems.h"
#include "platform/headless/headless_host.h"
#include "platform/qt/qt_host.h"
#include "platform/tty/tty_host.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/signals.h"
#include "shell/config.h"
#include "shell/init_file.h"
#include "shell/run_close.h"
#include "shell/startup.h"

namespace telun::app {
namespace {

constexpr int kOutputsNotWritten = 5;

bool read_key_script(const std::string& path, platform::HeadlessOptions& options) {
  if (!os::read_file(path, options.key_script)) {
    std::fprintf(stderr, "wintelun: cannot read the key script %s\n", path.c_str());
    return false;
  }
  options.has_key_script = true;
  return true;
}

// The desktop host with the canvas size of --screen, ending the run when the user closes it.
std::unique_ptr<platform::Host> make_desktop_host(const HostOptions& options) {
  platform::QtHostOptions qt;
  qt.screen_width = options.screen_width;
  qt.screen_height = options.screen_height;
  qt.stop_run = [] { shell::request_run_close(0); };
  auto host = platform::make_qt_host(qt);
  if (!host) return nullptr;
  // Text mode shows the text-mode toolbar, window-font mode the other one.
  shell::RunHooks hooks;
  hooks.configured = [](const shell::RunConfig& config) {
    const auto fm = config.named_options.find("fm");
    const bool window_fonts = fm != config.named_options.end() && !fm->second.empty() && fm->second != "0";
    platform::host().set_toolbar_layout(window_fonts ? 'A' : 'C');
  };
  shell::add_run_hooks(std::move(hooks));
  return host;
}

}  // namespace

int run(const HostOptions& options, const char* argv0) {
  // A closed standard error must not end the run before its files are written.
  os::ignore_broken_pipes();
  for (const auto& d : options.drives) os::map_drive_assignment(d);
  os::map_drives_from_environment();

  if (!options.table_info.empty()) {
    if (!entry_hooks().table_info) {
      std::fprintf(stderr, "wintelun: this build cannot read tables\n");
      return 2;
    }
    // The init file gives the search path, where structures of headerless files may lie.
    std::string exe_dir = os::executable_path();
    exe_dir.erase(std::min(exe_dir.size(), exe_dir.rfind('/')));
    shell::load_init_file(shell::config(), exe_dir);
    return entry_hooks().table_info(options.table_info, stdout, stderr);
  }

  // The desktop window when asked for, and by default whenever a display is named.
  std::unique_ptr<platform::Host> desktop;
  const bool want_gui = options.kind == HostKind::gui || (options.kind == HostKind::automatic && platform::desktop_display_named());
  if (want_gui) desktop = make_desktop_host(options);
  const bool use_tty = !desktop && (options.kind == HostKind::tty ||
                                    ((options.kind == HostKind::automatic || options.kind == HostKind::gui) && platform::TtyHost::available()));
  if (options.kind == HostKind::gui && !desktop)
    std::fprintf(stderr, "wintelun: no display can be opened; using the %s host\n", use_tty ? "terminal" : "headless");
  if (options.kind == HostKind::tty && !platform::TtyHost::available()) {
    std::fprintf(stderr, "wintelun: --tty needs a terminal on standard input and output\n");
    return 2;
  }

  platform::HeadlessOptions headless;
  if (options.screen_width > 0) {
    headless.screen_width = options.screen_width;
    headless.screen_height = options.screen_height;
  }
  headless.quiet = false;
  if (!options.keys_file.empty() && !read_key_script(options.keys_file, headless)) return 2;
  std::vector<platform::InputEvent> keys;
  std::string bad_key;
  if (!platform::parse_key_script(headless.key_script, keys, bad_key)) {
    std::fprintf(stderr, "wintelun: unknown key %s in %s\n", bad_key.c_str(), options.keys_file.c_str());
    return 2;
  }
  const bool headless_run = !desktop && !use_tty;
  if (desktop) {
    platform::set_host(std::move(desktop));
  } else if (use_tty) {
    auto tty = std::make_unique<platform::TtyHost>();
    tty->set_screen_updater(entry_hooks().tty_screen);
    tty->set_interrupt_handler(entry_hooks().interrupt);
    tty->set_hang_up_handler([] { shell::request_run_close(shell::signal_exit_code(SIGHUP)); });
    platform::set_host(std::move(tty));
  } else {
    auto host = std::make_unique<platform::HeadlessHost>(headless);
    host->push_input(keys);
    platform::set_host(std::move(host));
  }

  // SIGTERM and SIGHUP end the run as closing the window does: files closed, history written.
  os::watch_termination_signals([](int signal_number) { shell::request_run_close(shell::signal_exit_code(signal_number)); });

  shell::StartOptions start;
  start.arguments.push_back(argv0);
  start.arguments.insert(start.arguments.end(), options.telun_args.begin(), options.telun_args.end());
  start.executable_path = os::executable_path();
  start.can_type = !headless_run || !keys.empty();
  int code = shell::run_time(start);

  // An end-of-run output that cannot be written is named, and the run ends with code 5.
  bool written = true;
  if (!options.screen_out.empty()) {
    const std::string text = entry_hooks().screen_text ? entry_hooks().screen_text() : std::string();
    if (!os::write_file(options.screen_out, text)) {
      std::fprintf(stderr, "wintelun: cannot write %s\n", options.screen_out.c_str());
      written = false;
    }
  }
  if (!options.png_out.empty()) {
    if (!entry_hooks().write_png || !entry_hooks().write_png(options.png_out)) {
      std::fprintf(stderr, "wintelun: cannot write %s\n", options.png_out.c_str());
      written = false;
    }
  }
  if (!written && code == 0) code = kOutputsNotWritten;
  return code;
}

}  // namespace telun::app
