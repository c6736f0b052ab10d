// host.cpp — the process-wide host, a quiet one until start-up sets another.
#include "platform/host.h"

#include <mutex>
#include <thread>

namespace telun::platform {
namespace {

// The host before start-up chooses one (and of unit tests): a 1024 × 768 display that
// shows nothing, whose input is closed, and whose clipboard stays in the process.
class QuietHost : public Host {
 public:
  std::string_view name() const override { return "headless"; }
  int screen_width() const override { return 1024; }
  int screen_height() const override { return 768; }
  void set_title(std::string_view) override {}
  PixelRect window_rect() const override { return rect_; }
  void set_window_rect(const PixelRect& rect) override { rect_ = rect; }
  void request_close(int) override {}
  void canvas_changed(const CanvasView&, const PixelRect&) override {}
  void set_caret(const Caret&) override {}
  std::optional<InputEvent> wait_input(std::chrono::milliseconds) override {
    InputEvent closed;
    closed.kind = InputKind::close;
    return closed;
  }
  void wake_input() override {}
  void start_timer(int, std::chrono::milliseconds) override {}
  void stop_timer(int) override {}
  void set_clipboard(std::string_view text_utf8, std::string_view) override {
    std::lock_guard lock(mutex_);
    clipboard_ = text_utf8;
  }
  std::string clipboard_text() const override {
    std::lock_guard lock(mutex_);
    return clipboard_;
  }
  MessageAnswer message_box(const MessageBox&) override { return MessageAnswer::ok; }

 private:
  mutable std::mutex mutex_;
  PixelRect rect_{0, 0, 1024, 768};
  std::string clipboard_;
};

std::mutex g_mutex;
std::unique_ptr<Host> g_host;

}  // namespace

int Host::exec(const std::function<void()>& interpreter) {
  std::thread thread(interpreter);
  thread.join();
  return 0;
}

Host& host() {
  std::lock_guard lock(g_mutex);
  if (!g_host) g_host = std::make_unique<QuietHost>();
  return *g_host;
}

void set_host(std::unique_ptr<Host> new_host) {
  std::lock_guard lock(g_mutex);
  g_host = std::move(new_host);
}

}  // namespace telun::platform
