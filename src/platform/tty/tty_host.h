// tty_host.h — the terminal host: the character screen drawn with UTF-8 and 24-bit ANSI
// colours, keys decoded from the terminal's escape sequences.
#pragma once

#include <termios.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_input.h"
#include "platform/terminal_view.h"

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

class TtyHost : public Host {
 public:
  TtyHost();
  ~TtyHost() override;

  // True when standard input and output are terminals the host can take over.
  static bool available();
  void set_screen_provider(TtyScreenProvider provider);
  // Called on the main thread when Ctrl-C is typed (the key is queued as well).
  void set_interrupt_handler(std::function<void()> handler) { interrupt_ = std::move(handler); }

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
  void enter_terminal();
  void leave_terminal();
  void redraw(bool full);
  void write_out(const std::string& text);
  void read_terminal(int wait_ms);

  TtyScreenProvider provider_;
  std::mutex draw_mutex_;
  std::vector<TtyCell> shown_;
  int shown_columns_ = 0, shown_rows_ = 0;
  std::atomic<bool> dirty_{true};
  std::atomic<bool> modal_{false};  // a message box is up: no paint over it
  Caret caret_;
  int cell_width_ = 8, cell_height_ = 16;

  termios saved_{};
  bool raw_ = false;
  int wake_pipe_[2] = {-1, -1};
  TtyKeyDecoder decoder_;  // main thread only
  InputQueue queue_;
  std::function<void()> interrupt_;
  std::string clipboard_;
  std::atomic<int> exit_code_{0};
};

}  // namespace telun::platform
