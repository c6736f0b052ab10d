// tty_host.h — the terminal host: the character screen drawn with UTF-8 and ANSI colours (16,
// 256 or 24-bit, as the terminal has them), keys decoded from the terminal's escape sequences.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_input.h"
#include "platform/terminal_view.h"
#include "platform/tty/tty_colors.h"
#include "platform/tty/tty_frame.h"

namespace telun::platform {

// Decodes terminal input bytes into key codes; keeps an incomplete sequence for the next
// call. A lone ESC is only a key once `flush_escape` says no more bytes followed it.
class TtyKeyDecoder {
 public:
  void feed(std::string_view bytes);
  void flush_escape();
  bool pending_escape() const { return !buffer_.empty() && buffer_[0] == '\x1b'; }
  std::vector<InputEvent> take();

 private:
  bool decode_one();
  std::string buffer_;
  std::vector<InputEvent> events_;
};

// The host's main thread reads the keys and paints; the interpreter thread only updates the
// host's copy of the screen (under the draw lock, in canvas_changed) and asks for a paint.
class TtyHost : public Host {
 public:
  TtyHost();
  ~TtyHost() override;

  // True when standard input and output are terminals the host can take over.
  static bool available();
  // How the host's copy of the screen is brought up to date (called from canvas_changed).
  void set_screen_updater(TtyScreenUpdater updater);
  // Called on the main thread when Ctrl-C is typed (the key is queued as well).
  void set_interrupt_handler(std::function<void()> handler) { interrupt_ = std::move(handler); }
  // Called on the main thread when the terminal goes away (end of input).
  void set_hang_up_handler(std::function<void()> handler) { hang_up_ = std::move(handler); }
  TtyColorMode color_mode() const { return color_mode_; }

  std::string_view name() const override { return "tty"; }
  int screen_width() const override;
  int screen_height() const override;

  void set_title(std::string_view utf8) override;
  PixelRect window_rect() const override;
  void set_window_rect(const PixelRect&) override {}
  void request_close(int exit_code) override;

  void canvas_changed(const CanvasView& canvas, const PixelRect& dirty) override;
  void set_caret(const Caret& caret) override;
  void beep() override;

  std::optional<InputEvent> wait_input(std::chrono::milliseconds timeout) override;
  void wake_input() override;
  void start_timer(int id, std::chrono::milliseconds interval) override;
  void stop_timer(int id) override;

  void set_clipboard(std::string_view text_utf8, std::string_view rtf) override;
  std::string clipboard_text() const override;

  MessageAnswer message_box(const MessageBox& box) override;
  int exec(const std::function<void()>& interpreter) override;

 private:
  void ask_for_paint();
  void paint(bool whole);
  void write_out(const std::string& text);
  void read_terminal(int wait_ms);
  void wake_main_thread();

  // Guarded by draw_mutex_: written by the interpreter thread, read by the painter.
  std::mutex draw_mutex_;
  TtyScreenUpdater updater_;
  TtyScreen screen_;
  Caret caret_;
  std::vector<std::string> box_lines_;  // a message box is up when not empty
  std::atomic<bool> dirty_{true};

  // The painter's own (main thread).
  TtyFrame shown_;
  TtyColorMode color_mode_ = TtyColorMode::basic16;
  std::mutex out_mutex_;  // one writer of the terminal at a time

  std::atomic<bool> taken_{false};
  bool terminal_gone_ = false;  // main thread
  int wake_pipe_[2] = {-1, -1};
  TtyKeyDecoder decoder_;  // main thread only
  InputQueue queue_;
  std::function<void()> interrupt_, hang_up_;
  mutable std::mutex clipboard_mutex_;
  std::string clipboard_;
  std::atomic<int> exit_code_{0};
};

}  // namespace telun::platform
