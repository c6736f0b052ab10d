// The key ring between the host thread and the interpreter, and the readers' forms.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "input/key_codes.h"
#include "input/key_queue.h"
#include "input/key_reader.h"
#include "input/keyboard_macros.h"
#include "platform/os/files.h"
#include "platform/host.h"

using namespace telun::input;

TEST(KeyRing, HoldsOneLessThanItsSlots) {
  KeyRing ring;
  for (std::uint32_t k = 1; k <= 127; ++k) EXPECT_TRUE(ring.push(k)) << k;
  EXPECT_FALSE(ring.push(128));  // the 128th key is lost
  EXPECT_EQ(ring.size(), 127u);
  EXPECT_EQ(ring.peek(), 1u);
  for (std::uint32_t k = 1; k <= 127; ++k) EXPECT_EQ(ring.take(), k);
  EXPECT_EQ(ring.take(), std::nullopt);
  EXPECT_TRUE(ring.push(5));
  ring.clear();
  EXPECT_EQ(ring.take(), std::nullopt);
}

TEST(KeyRing, ZeroCodesAreNotStored) {
  KeyRing ring;
  EXPECT_FALSE(ring.push(0));
  EXPECT_FALSE(ring.push(kKeypadFlag));  // low 16 bits 0
  EXPECT_TRUE(ring.push(kKeypadFlag | '5'));
  EXPECT_EQ(ring.take(), kKeypadFlag | '5');
}

namespace {

// A host whose input waits until someone wakes it, as a window's does.
class WakingHost : public telun::platform::Host {
 public:
  std::string_view name() const override { return "test"; }
  int screen_width() const override { return 640; }
  int screen_height() const override { return 480; }
  void set_title(std::string_view) override {}
  telun::platform::PixelRect window_rect() const override { return {}; }
  void set_window_rect(const telun::platform::PixelRect&) override {}
  void request_close(int) override {}
  void canvas_changed(const telun::platform::CanvasView&, const telun::platform::PixelRect&) override {}
  void set_caret(const telun::platform::Caret&) override {}
  std::optional<telun::platform::InputEvent> wait_input(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [&] { return woken_; });
    if (!woken_) return std::nullopt;
    woken_ = false;
    telun::platform::InputEvent ev;
    ev.kind = telun::platform::InputKind::wake;
    return ev;
  }
  void wake_input() override {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    ready_.notify_all();
  }
  void start_timer(int, std::chrono::milliseconds) override {}
  void stop_timer(int) override {}
  void set_clipboard(std::string_view, std::string_view) override {}
  std::string clipboard_text() const override { return {}; }
  telun::platform::MessageAnswer message_box(const telun::platform::MessageBox&) override {
    return telun::platform::MessageAnswer::ok;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  bool woken_ = false;
};

}  // namespace

// A host thread types 100 000 keys while the interpreter reads them through the key reader:
// every key the ring accepted arrives exactly once and in order.
TEST(KeyReader, HostThreadAgainstReader) {
  telun::platform::set_host(std::make_unique<WakingHost>());
  discard_typed_keys();
  constexpr std::uint32_t kKeys = 100000;
  std::vector<std::uint32_t> accepted, read;
  accepted.reserve(kKeys);
  read.reserve(kKeys);
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (std::uint32_t k = 0; k < kKeys; ++k) {
      const std::uint32_t code = 0x40000000 | ((k / 60000) << 20) | (k % 60000 + 1);
      if (push_key(code)) accepted.push_back(code);
      if (k % 64 == 0) std::this_thread::yield();
    }
    done = true;
    telun::platform::host().wake_input();
  });
  for (;;) {
    const bool finished = done;
    const auto k = next_key(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
    if (k) read.push_back(*k);
    else if (finished) break;
  }
  host.join();
  // A wait the last wake ended early may leave keys in the ring: they are read too.
  while (const auto k = next_key(std::chrono::steady_clock::now())) read.push_back(*k);
  telun::platform::set_host(nullptr);
  // How many keys the ring took depends on the scheduling (on a busy machine the reader may
  // run only after the host is done); every key it took is read, in order.
  EXPECT_EQ(read, accepted);
  EXPECT_GE(accepted.size(), 127u);
}

TEST(KeyReader, BiosFormAndPeek) {
  discard_typed_keys();
  key_ring().push(kF1);
  key_ring().push(kKeypadFlag | '7');
  key_ring().push('a');
  EXPECT_EQ(peek_key(), kF1);
  EXPECT_EQ(take_key_bios(), 0x3BE0u);
  EXPECT_EQ(take_key_bios(), kKeypadFlag | '7');
  EXPECT_EQ(poll_key(), 'a');
  EXPECT_EQ(take_key_bios(), 0u);
  // A pending break: 3 from both; the peek also empties the queue.
  key_ring().push('b');
  request_break();
  EXPECT_EQ(take_key_bios(), kCtrlC);
  EXPECT_EQ(peek_key(), kCtrlC);
  EXPECT_TRUE(break_requested());
  EXPECT_EQ(poll_key(), 0u);
}

TEST(KeyReader, ReplayAndTypedTextComeFirst) {
  discard_typed_keys();
  key_ring().push('q');
  replay_text("ab");
  replay_keys({10000 + 0x142});
  EXPECT_EQ(poll_key(), 'a');
  EXPECT_EQ(poll_key(), 'b');
  EXPECT_EQ(poll_key(), kUnicodeFlag | 0x142);
  EXPECT_EQ(poll_key(), 'q');
}

TEST(KeyReader, GlobalKeysAndCompositions) {
  telun::platform::set_host(std::make_unique<WakingHost>());
  discard_typed_keys();
  const auto read = [] {
    const auto k = next_key(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
    return k.value_or(0);
  };
  // The grave prefix and Backspace are taken by the reader: grave Backspace e is e.
  for (std::uint32_t k : {kGrave, kBackspace, std::uint32_t('e')}) key_ring().push(k);
  EXPECT_EQ(read(), 'e');
  // A program's own key passes before any global action.
  reader_hooks().pass_through = [](std::uint32_t k) { return k == kGrave; };
  key_ring().push(kGrave);
  EXPECT_EQ(read(), kGrave);
  reader_hooks().pass_through = nullptr;
  // Ctrl+E in a program is the break; in the editor it is passed on.
  key_ring().push(kCtrlE);
  EXPECT_EQ(read(), kCtrlC);
  EXPECT_TRUE(break_requested());
  set_reader_context(ReaderContext::editor);
  key_ring().push(kCtrlE);
  EXPECT_EQ(read(), kCtrlE);
  set_reader_context(ReaderContext::program);
  // A global action that takes its key; the next key is read instead.
  reader_hooks().global_keys[kF10] = [] { return true; };
  key_ring().push(kF10);
  key_ring().push('z');
  EXPECT_EQ(read(), 'z');
  reader_hooks().global_keys.clear();
  // A program time-out ends the wait with the program's code.
  set_key_timeout(0, 0);
  EXPECT_EQ(read(), 0u);
  telun::platform::set_host(nullptr);
}

// After keys were typed the layout check asks the host; a change switches the tables.
TEST(KeyReader, LayoutCheck) {
  struct PolishHost : WakingHost {
    std::string keyboard_layout() const override { return "00000415"; }
  };
  telun::platform::set_host(std::make_unique<PolishHost>());
  discard_typed_keys();
  std::vector<int> variants;
  reader_hooks().layout_name = [] { return telun::platform::host().keyboard_layout(); };
  reader_hooks().set_layout_variant = [&](int v) { variants.push_back(v); };
  key_down('a');
  EXPECT_EQ(poll_key(), 'a');
  EXPECT_TRUE(variants.empty());  // the check is off
  set_layout_check(true);
  key_down('b');
  EXPECT_EQ(poll_key(), 'b');
  key_down('c');
  EXPECT_EQ(poll_key(), 'c');  // no change the second time
  EXPECT_EQ(variants, std::vector<int>{0x415});
  set_layout_check(false);
  reader_hooks().layout_name = nullptr;
  reader_hooks().set_layout_variant = nullptr;
  telun::platform::set_host(nullptr);
}

// A playing macro comes before the keyboard; KEY waits for the user's key, Ctrl+A ends a
// recording as Enter.
TEST(KeyReader, MacrosInTheReader) {
  telun::platform::set_host(std::make_unique<WakingHost>());
  discard_typed_keys();
  const auto read = [] {
    return next_key(std::chrono::steady_clock::now() + std::chrono::milliseconds(50)).value_or(0);
  };
  macro_player().start("a\x01KEY* b");
  key_ring().push('x');
  key_ring().push('*');
  key_ring().push('y');
  EXPECT_EQ(read(), 'a');
  EXPECT_EQ(read(), 'b');  // x was not the key waited for; * was
  EXPECT_EQ(read(), 'y');  // the macro is over: the keyboard again
  const std::string path = ::testing::TempDir() + "reader_record.txt";
  ASSERT_TRUE(macro_recorder().start(path));
  key_ring().push('q');
  key_ring().push(kCtrlA);
  EXPECT_EQ(read(), 'q');
  EXPECT_EQ(read(), kEnter);
  EXPECT_FALSE(macro_recorder().recording());
  std::string text;
  ASSERT_TRUE(telun::os::read_file(path, text));
  EXPECT_EQ(text, "q\r");
  std::remove(path.c_str());
  telun::platform::set_host(nullptr);
}
