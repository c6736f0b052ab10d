// A character screen of 80 × 25 cells on a host that records its message boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "screen/charset.h"
#include "screen/colors.h"
#include "screen/fonts.h"
#include "screen/screen.h"
#include "screen/screen_settings.h"

namespace telun::screen {

class RecordingHost : public platform::HeadlessHost {
 public:
  RecordingHost() : HeadlessHost(platform::HeadlessOptions{}) {}
  platform::MessageAnswer message_box(const platform::MessageBox& box) override {
    boxes.push_back(box.caption + "|" + box.text);
    return platform::MessageAnswer::ok;
  }
  void set_caret(const platform::Caret& caret) override { last_caret = caret; }
  std::vector<std::string> boxes;
  platform::Caret last_caret;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = std::make_unique<RecordingHost>();
    host_ = h.get();
    platform::set_host(std::move(h));
    set_code_page(0);
    colors() = default_colors();
    settings() = ScreenSettings{};
    set_fatal_handler([](int code) { throw code; });
    ScreenSetup setup;
    setup.mode = 13;
    setup.width = 640;
    setup.height = 400;
    setup.bits_per_pixel = bits_per_pixel();
    init_screen(setup);
  }
  virtual int bits_per_pixel() const { return 24; }

  // Row r of the cell buffer as UTF-8, trailing blanks removed.
  std::string row_text(int r);
  // n cells of a row as UTF-8.
  std::string cells(int row, int col, int n);
  // Writes internal text (given as UTF-8 for readability) at a cell of the current window.
  void put(int row, int col, const std::string& utf8);

  RecordingHost* host_ = nullptr;
};

}  // namespace telun::screen
