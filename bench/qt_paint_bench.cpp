// qt_paint_bench.cpp — frames per second of the desktop window while a writer rewrites the
// full 80 × 25 screen in mixed colours without pause, beside the same writer with a host
// that paints nothing (the baseline): their ratio shows whether the writer waits on painting.
// Needs a display: bench/run.sh starts it under Xvfb when there is none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/host.h"
#include "platform/qt/qt_host.h"
#include "screen/screen.h"
#include "screen/text_writer.h"

namespace {

using namespace telun;
using clock_type = std::chrono::steady_clock;
constexpr auto kRunFor = std::chrono::seconds(3);

// 25 lines of 80 characters, the attribute changing every eight characters and every screen.
std::string mixed_screen(int frame) {
  std::string text;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; c += 8) {
      text += '\x01';
      text += static_cast<char>(0x10 * ((r + c / 8 + frame) % 7) + 0x0F - (c / 8 + frame) % 3);
      text += '\0';
      text += "Frame 12";
    }
    if (r < 24) text += '\n';
  }
  return text;
}

void setup_screen() {
  screen::ScreenSetup s;
  s.mode = 13;
  s.width = 640, s.height = 400;
  s.bits_per_pixel = 24;
  init_screen(s);
}

// Writes full screens, one batch each, until the time is up; returns the screens written.
long write_screens() {
  long screens = 0;
  const auto end = clock_type::now() + kRunFor;
  while (clock_type::now() < end) {
    const std::string text = mixed_screen(static_cast<int>(screens));
    screen::begin_batch();
    screen::write_text(0, 0, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0x07);
    screen::end_batch();
    ++screens;
  }
  return screens;
}

void report(benchmark::State& state, long screens) {
  const double seconds = std::chrono::duration<double>(kRunFor).count();
  state.counters["screens_per_s"] = screens / seconds;
}

void BM_BaselineWriteWithoutWindow(benchmark::State& state) {
  platform::set_host(nullptr);  // the quiet host: nothing is painted
  setup_screen();
  for (auto _ : state) report(state, write_screens());
}

void BM_WriteThroughDesktopWindow(benchmark::State& state) {
  platform::QtHostOptions options;
  options.screen_width = 640, options.screen_height = 400;
  auto host = platform::make_qt_host(options);
  if (!host) {
    state.SkipWithError("no display");
    for (auto _ : state) {}
    return;
  }
  platform::set_host(std::move(host));
  setup_screen();
  for (auto _ : state) {
    const platform::DesktopPaintStats before = platform::desktop_paint_stats();
    long screens = 0;
    platform::host().exec([&] {
      screens = write_screens();
      platform::host().request_close(0);
    });
    const platform::DesktopPaintStats after = platform::desktop_paint_stats();
    const double seconds = std::chrono::duration<double>(kRunFor).count();
    const double frames = static_cast<double>(after.frames - before.frames);
    report(state, screens);
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["paint_ms_per_frame"] = frames > 0 ? (after.paint_ns - before.paint_ns) / 1e6 / frames : 0;
    state.counters["copy_us_per_screen"] = screens > 0 ? (after.copy_ns - before.copy_ns) / 1e3 / screens : 0;
  }
  platform::set_host(nullptr);
}

BENCHMARK(BM_BaselineWriteWithoutWindow)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WriteThroughDesktopWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
