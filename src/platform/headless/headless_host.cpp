// headless_host.cpp — key script, timers and message boxes without a display.
#include "platform/headless/headless_host.h"

#include <cstdio>

#include "input/key_names.h"
#include "input/key_queue.h"
#include "platform/host_input.h"
#include "platform/os/text.h"

namespace telun::platform {

// Plays a prepared key script to the program in place of a person at a keyboard. The parser turns
// the script text into input events, push_input sorts them into batches, and wait_input or
// message_box moves one batch at a time into the queue when a key is wanted. Once the batches and
// the queue are both empty, waiting for input closes the queue, so a run ends by itself. The
// window's title, rectangle, clipboard, exit code and waiting batches are shared between threads
// under one mutex.
bool parse_key_script(std::string_view script, std::vector<InputEvent>& events, std::string& error) {
  std::size_t pos = 0;
  auto key = [&](std::uint32_t code) { events.push_back(key_event(code)); };
  while (pos < script.size()) {
    const char c = script[pos];
    if (c == '<') {
      const auto close = script.find('>', pos + 1);
      // Without a closing '>' inner stays empty, none of the forms below match, and the '<' is
      // typed as a plain character.
      const std::string_view inner =
          close == std::string_view::npos ? std::string_view() : script.substr(pos + 1, close - pos - 1);
      if (inner == "BURST" || inner == "/BURST") {
        InputEvent mark;
        // The start and end of a burst travel as wake events with key codes 1 and 2; push_input
        // consumes them, so they do not reach the queue.
        mark.kind = InputKind::wake;
        mark.key_code = inner[0] == '/' ? 2 : 1;
        events.push_back(mark);
        pos = close + 1;
        continue;
      }
      if (inner.size() > 1 && inner[0] == '#') {
        InputEvent raw;
        raw.kind = InputKind::raw_key;
        std::size_t colon = inner.find(':');
        try {
          // For <#65:2> the colon is at 3, so substr(1, 2) gives key code 65, and the modifiers
          // become 2. Without a colon the count is huge and substr takes the rest.
          raw.key_code = static_cast<std::uint32_t>(std::stoul(std::string(inner.substr(1, colon - 1))));
          if (colon != std::string_view::npos) raw.modifiers = static_cast<unsigned>(std::stoul(std::string(inner.substr(colon + 1))));
        } catch (...) {
          error = "<" + std::string(inner) + ">";
          return false;
        }
        events.push_back(raw);
        pos = close + 1;
        continue;
      }
      // Five characters at most, so an all-digit code cannot exceed 99999 and stoul cannot fail.
      // Digits are tried before key names.
      if (!inner.empty() && inner.size() <= 5) {
        bool digits = true;
        for (char d : inner) digits = digits && d >= '0' && d <= '9';
        if (digits) {
          key(static_cast<std::uint32_t>(std::stoul(std::string(inner))));
          pos = close + 1;
          continue;
        }
        if (auto code = input::key_code_of(inner)) {
          key(*code);
          pos = close + 1;
          continue;
        }
        // A short unknown name is taken as a misspelt key and stops the parse; a longer one falls
        // through and is typed as text. Events found before the error stay in the list.
        if (inner.size() <= 3) {
          error = "<" + std::string(inner) + ">";
          return false;
        }
      }
      key('<');  // a lone '<' types itself
      // Steps over the '<' alone, so the characters after it are parsed in their turn.
      ++pos;
      continue;
    }
    // Dropped so that a script with CR LF line ends gives one Enter per line, from the '\n' below.
    if (c == '\r') {
      ++pos;
      continue;
    }
    if (c == '\n') {
      key(13);
      ++pos;
      continue;
    }
    // decode_utf8 moves pos forward itself; bytes that form no character are left out.
    const char32_t cp = os::decode_utf8(script, pos);
    if (cp != 0xFFFFFFFF) events.push_back(character_event(cp));
  }
  return true;
}

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
  // Reads options_ and not the parameter, which has been moved from by now.
  rect_ = PixelRect{0, 0, options_.screen_width, options_.screen_height};
}

void HeadlessHost::set_title(std::string_view utf8) {
  std::lock_guard lock(mutex_);
  title_ = utf8;
}

std::string HeadlessHost::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

PixelRect HeadlessHost::window_rect() const {
  std::lock_guard lock(mutex_);
  return rect_;
}

void HeadlessHost::set_window_rect(const PixelRect& rect) {
  std::lock_guard lock(mutex_);
  rect_ = rect;
}

void HeadlessHost::request_close(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    close_requested_ = true;
    exit_code_ = exit_code;
  }
  // Closed after the flag and exit code are set, so a thread woken by the closing already finds
  // them; the lock is released first so that thread can take it.
  queue_.close();
}

bool HeadlessHost::close_requested(int* exit_code) const {
  std::lock_guard lock(mutex_);
  // The pointer may be null when the caller wants just the answer. The exit code is copied even if
  // no close was requested.
  if (exit_code) *exit_code = exit_code_;
  return close_requested_;
}

void HeadlessHost::canvas_changed(const CanvasView& canvas, const PixelRect&) {
  std::lock_guard lock(mutex_);
  canvas_ = canvas;
}

CanvasView HeadlessHost::last_canvas() const {
  std::lock_guard lock(mutex_);
  return canvas_;
}

// Outside a burst each event becomes a batch of its own; inside one they share a batch. The events
// a, start, b, c, end, d give {a}, {b, c}, {d}. A burst left open ends with the call.
void HeadlessHost::push_input(const std::vector<InputEvent>& events) {
  std::lock_guard lock(mutex_);
  bool burst = false;
  for (const InputEvent& ev : events) {
    if (ev.kind == InputKind::wake && (ev.key_code == 1 || ev.key_code == 2)) {
      burst = ev.key_code == 1;
      if (burst) script_.emplace_back();
      continue;
    }
    if (!burst || script_.empty()) script_.emplace_back();
    script_.back().push_back(ev);
  }
}

// The caller must hold mutex_ and have checked that script_ is not empty, since front() on an
// empty container is undefined.
void HeadlessHost::type_next_locked() {
  queue_.push(script_.front());
  script_.pop_front();
}

std::optional<InputEvent> HeadlessHost::wait_input(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lock(mutex_);
    // The next keys are typed once the program looks for a key and has read the ones before.
    if (!script_.empty() && !queue_.has_input() && input::reader_wants_key() && input::key_ring().size() == 0 &&
        !input::replay_pending())
      type_next_locked();
    // A used-up key script (or none at all) closes the window: nobody is there to type.
    if (script_.empty() && !queue_.has_input()) queue_.close();
  }
  // Waits without the mutex; holding it would block the other methods, request_close among them,
  // for the whole timeout.
  return queue_.wait(timeout);
}

void HeadlessHost::wake_input() { queue_.wake(); }

void HeadlessHost::start_timer(int id, std::chrono::milliseconds interval) { queue_.timers().start(id, interval); }
void HeadlessHost::stop_timer(int id) { queue_.timers().stop(id); }

void HeadlessHost::set_clipboard(std::string_view text_utf8, std::string_view) {
  std::lock_guard lock(mutex_);
  clipboard_ = text_utf8;
}

std::string HeadlessHost::clipboard_text() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

int HeadlessHost::exec(const std::function<void()>& interpreter) {
  Host::exec(interpreter);
  // The exit code is read after the interpreter has returned, so a request_close made during the
  // run counts.
  std::lock_guard lock(mutex_);
  return exit_code_;
}

MessageAnswer HeadlessHost::message_box(const MessageBox& box) {
  if (!options_.quiet) {
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
    std::fflush(stderr);
  }
  // Both tables are indexed by the value of box.buttons, so their order must follow
  // MessageButtons, and a new button set needs an entry in each.
  static constexpr MessageAnswer kFirst[] = {MessageAnswer::ok, MessageAnswer::ok, MessageAnswer::yes,
                                             MessageAnswer::yes, MessageAnswer::retry, MessageAnswer::abort};
  static constexpr MessageAnswer kSecond[] = {MessageAnswer::ok, MessageAnswer::cancel, MessageAnswer::no,
                                              MessageAnswer::no, MessageAnswer::cancel, MessageAnswer::retry};
  const int b = static_cast<int>(box.buttons);
  // Any default button other than 1 selects the first button.
  const MessageAnswer preset = box.default_button == 1 ? kSecond[b] : kFirst[b];
  // The next key of the script answers: Enter the default button, Esc Cancel (or No), and
  // the first letter of a button's name (o k, y a n, c s, r z, i, p) that button.
  {
    // The box looks for a key itself: the typist types the next one for it.
    std::lock_guard lock(mutex_);
    if (!queue_.has_input() && !script_.empty()) type_next_locked();
  }
  // With no key left the default answer is given at once; waiting would hang a run that has nobody
  // to answer.
  if (!queue_.has_input()) return preset;
  // Input is known to be there, so a zero timeout is enough. One event is taken, and the rest of a
  // burst stays queued for the program.
  const auto ev = queue_.wait(std::chrono::milliseconds(0));
  if (!ev || ev->kind != InputKind::key) return preset;
  const bool has_cancel = box.buttons == MessageButtons::ok_cancel || box.buttons == MessageButtons::yes_no_cancel ||
                          box.buttons == MessageButtons::retry_cancel;
  switch (ev->key_code) {
    // On a box with neither Cancel nor a plain Yes/No choice, Esc gives the default answer.
    case 27: return has_cancel ? MessageAnswer::cancel : box.buttons == MessageButtons::yes_no ? MessageAnswer::no : preset;
    case 'y': case 'Y': case 'a': case 'A': return MessageAnswer::yes;
    case 'n': case 'N': return MessageAnswer::no;
    case 'o': case 'O': return MessageAnswer::ok;
    case 'c': case 'C': case 's': case 'S': return MessageAnswer::cancel;
    case 'r': case 'R': case 'z': case 'Z': return MessageAnswer::retry;
    case 'i': case 'I': return MessageAnswer::ignore;
    case 'p': case 'P': return MessageAnswer::abort;
    // Enter has no case of its own and gets the default button here, as does any key not listed.
    default: return preset;
  }
}

}  // namespace telun::platform
