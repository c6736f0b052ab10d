// headless_host.h — the host for batch runs and tests: keys come from a script, message
// boxes go to standard error, nothing is shown.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_input.h"

namespace telun::platform {

struct HeadlessOptions {
  int screen_width = 1024;
  int screen_height = 768;
  std::string key_script;      // the text of --keys FILE
  bool has_key_script = false;
  bool quiet = true;           // false: message boxes are written to standard error
};

// Turns a key script into key events: `<NAME>` a key mnemonic, `<nnn>` a decimal key code,
// `<#E>` or `<#E:M>` a physical key (Linux key code E, modifier word M) translated as the
// window's keys are, a line end the Enter key, any other UTF-8 character the key typing it.
// `<BURST>` ... `</BURST>` marks keys typed all at once (as while the program is busy); the
// marks are wake events with key_code 1 and 2. Returns false and the offending text in
// `error` for an unknown mnemonic.
bool parse_key_script(std::string_view script, std::vector<InputEvent>& events, std::string& error);

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HeadlessOptions options);

  std::string_view name() const override { return "headless"; }
  int screen_width() const override { return options_.screen_width; }
  int screen_height() const override { return options_.screen_height; }

  void set_title(std::string_view utf8) override;
  std::string title() const;
  PixelRect window_rect() const override;
  void set_window_rect(const PixelRect& rect) override;
  void request_close(int exit_code) override;
  bool close_requested(int* exit_code = nullptr) const;

  void canvas_changed(const CanvasView& canvas, const PixelRect& dirty) override;
  void set_caret(const Caret& caret) override {}

  std::optional<InputEvent> wait_input(std::chrono::milliseconds timeout) override;
  void wake_input() override;
  void start_timer(int id, std::chrono::milliseconds interval) override;
  void stop_timer(int id) override;

  void set_clipboard(std::string_view text_utf8, std::string_view rtf) override;
  std::string clipboard_text() const override;

  MessageAnswer message_box(const MessageBox& box) override;
  int exec(const std::function<void()>& interpreter) override;

  // Adds events to the end of the input (tests, and the key script at start). The host
  // types like a person who waits for the program: the next key is handed over once the
  // program has read the keys before it; a burst is handed over whole.
  void push_input(const std::vector<InputEvent>& events);
  // The last canvas shown, for --png-out.
  CanvasView last_canvas() const;

 private:
  // Hands the next group of the script to the input (mutex_ held).
  void type_next_locked();

  HeadlessOptions options_;
  mutable std::mutex mutex_;
  InputQueue queue_;
  std::deque<std::vector<InputEvent>> script_;  // groups not yet typed
  std::string title_;
  PixelRect rect_;
  bool close_requested_ = false;
  int exit_code_ = 0;
  std::string clipboard_;
  CanvasView canvas_;
};

}  // namespace telun::platform
