// ui_bench.cpp — the user interface's costs per key: a choice list of 100 000 items scrolled
// to its end and searched by typing, and keys typed into a 255-character line field (each
// drawn), beside drawing one 80-character row once.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/headless_host.h"
#include "screen/screen.h"
#include "screen/windows.h"
#include "ui/choice_list.h"
#include "ui/line_field.h"

namespace {

using namespace telun;

constexpr int kItems = 100000;

std::string item_text(int i) { return "Polozka " + std::to_string(i + 1); }

// Per key: End, Home, and the letters of the last item's text searched from the top.
void BM_ChoiceList100kKeys(benchmark::State& state) {
  const ui::ItemText items = item_text;
  const std::string target = item_text(kItems - 1);
  const std::vector<unsigned> none;
  std::int64_t keys = 0;
  for (auto _ : state) {
    ui::ChoiceState list(kItems, 1, 20, false, true, items);
    list.key(335, false, none, {});  // End
    list.key(327, false, none, {});  // Home
    for (const char c : target) list.key(static_cast<unsigned char>(c), false, none, {});
    benchmark::DoNotOptimize(list.current());
    keys += 2 + static_cast<std::int64_t>(target.size());
  }
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChoiceList100kKeys)->Unit(benchmark::kMillisecond);

void setup_screen() {
  screen::ScreenSetup s;
  s.mode = 13;
  s.width = 640, s.height = 400;
  s.bits_per_pixel = 8;
  screen::init_screen(s);
}

// 10 000 keys typed into a 255-character field, each key drawn as the field draws it.
void BM_LineField10kKeys(benchmark::State& state) {
  setup_screen();
  constexpr int kKeys = 10000;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<platform::HeadlessHost>(platform::HeadlessOptions{});
    std::vector<platform::InputEvent> events;
    for (int i = 0; i < kKeys; ++i) {
      platform::InputEvent ev;
      ev.key_code = i % 3 == 2 ? 331u : static_cast<unsigned>('a' + i % 26);  // letters and Left
      events.push_back(ev);
    }
    platform::InputEvent enter;
    enter.key_code = 13;
    events.push_back(enter);
    host->push_input(events);
    platform::set_host(std::move(host));
    std::string buffer(255, ' ');
    state.ResumeTiming();
    const ui::FieldResult r = ui::edit_field(0, 0, buffer, 255, 0, -2, -1, 80);
    benchmark::DoNotOptimize(r.length);
  }
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(state.iterations()) * kKeys,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineField10kKeys)->Unit(benchmark::kMillisecond);

// The baseline: one row of 80 characters drawn once.
void BM_DrawOneRow(benchmark::State& state) {
  setup_screen();
  std::u32string row(80, U'x');
  for (auto _ : state) {
    screen::draw_run(0, 0, row.data(), 80, 0x07);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawOneRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
