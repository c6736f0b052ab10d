// screen_bench.cpp — a full 80 × 25 screen of mixed-attribute text (in a text mode and in
// window-font mode) and a full-screen scroll, each beside a memset/memcpy baseline over the
// same canvas.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "screen/screen.h"
#include "screen/text_writer.h"
#include "screen/windows.h"

namespace {

using namespace telun::screen;

void setup(int bits_per_pixel, bool window_fonts = false) {
  ScreenSetup s;
  s.mode = window_fonts ? 99 : 13;
  s.width = 640, s.height = 400;
  s.bits_per_pixel = bits_per_pixel;
  s.window_fonts = window_fonts;
  init_screen(s);
}

// 25 lines of 80 characters, the attribute changing every eight characters.
std::string mixed_screen() {
  std::string text;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; c += 8) {
      text += '\x01';
      text += static_cast<char>(0x10 * ((r + c / 8) % 7) + 0x0F - (c / 8) % 3);
      text += '\0';
      text += std::string("Účet 12 ").substr(0, 8);
    }
    if (r < 24) text += '\n';
  }
  return text;
}

void BM_BaselineFillCanvas(benchmark::State& state) {
  setup(static_cast<int>(state.range(0)));
  Canvas& cv = screen().canvas;
  for (auto _ : state) {
    for (int y = 0; y < cv.height(); ++y) std::memset(cv.row(y), y & 0xFF, cv.stride());
    benchmark::ClobberMemory();
  }
}

void BM_WriteFullScreen(benchmark::State& state) {
  setup(static_cast<int>(state.range(0)));
  const std::string text = mixed_screen();
  for (auto _ : state) {
    write_text(0, 0, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0x07);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

// The same text in window-font mode: the default font is "Courier New" drawn from its glyph
// table at free positions, and the cells are the fine grid.
void BM_WriteFullScreenWindowFont(benchmark::State& state) {
  setup(static_cast<int>(state.range(0)), true);
  const std::string text = mixed_screen();
  for (auto _ : state) {
    write_text(0, 0, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0x07);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

void BM_BaselineScrollCanvas(benchmark::State& state) {
  setup(static_cast<int>(state.range(0)));
  Canvas& cv = screen().canvas;
  const int line = screen().cell_h;
  for (auto _ : state) {
    for (int y = 0; y + line < cv.height(); ++y) std::memcpy(cv.row(y), cv.row(y + line), cv.stride());
    for (int y = cv.height() - line; y < cv.height(); ++y) std::memset(cv.row(y), 0, cv.stride());
    benchmark::ClobberMemory();
  }
}

void BM_ScrollFullScreen(benchmark::State& state) {
  setup(static_cast<int>(state.range(0)));
  const std::string text = mixed_screen();
  write_text(0, 0, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0x07);
  const Canvas& cv = screen().canvas;
  for (auto _ : state) {
    scroll_rect(0, 0, cv.height(), cv.width(), screen().cell_h, 0x07);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_BaselineFillCanvas)->Arg(8)->Arg(24);
BENCHMARK(BM_WriteFullScreen)->Arg(8)->Arg(24);
BENCHMARK(BM_WriteFullScreenWindowFont)->Arg(8)->Arg(24);
BENCHMARK(BM_BaselineScrollCanvas)->Arg(8)->Arg(24);
BENCHMARK(BM_ScrollFullScreen)->Arg(8)->Arg(24);

}  // namespace

BENCHMARK_MAIN();
