// The yes/no prompt answers only to a, A, y, Y and n, N.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/headless_host.h"
#include "screen/screen.h"
#include "ui/dialogs.h"

namespace telun::ui {
namespace {

TEST(YesNo, OnlyTheAnswerKeysCount) {
  screen::ScreenSetup setup;
  setup.mode = 13;
  setup.width = 640, setup.height = 400;
  screen::init_screen(setup);
  struct Case {
    std::vector<unsigned> keys;
    bool want;
  } cases[] = {
      {{'a'}, true}, {{'A'}, true}, {{'y'}, true}, {{'Y'}, true}, {{'n'}, false}, {{'N'}, false},
      {{'x', 13, 27, 'q', 'y'}, true},  // other keys, Enter and Esc among them, are ignored
      {{'z', 'n'}, false},
      {{}, false},                      // then the window closes: no
  };
  // One host types every case's keys in turn; the prompt is asked once per case.
  auto host = std::make_unique<platform::HeadlessHost>(platform::HeadlessOptions{});
  std::vector<platform::InputEvent> events;
  for (const Case& c : cases)
    for (const unsigned k : c.keys) {
      platform::InputEvent ev;
      ev.key_code = k;
      events.push_back(ev);
    }
  host->push_input(events);
  platform::set_host(std::move(host));
  for (const Case& c : cases) EXPECT_EQ(ask_yes_no("Přepsat [a/n]", ""), c.want);
  platform::set_host(nullptr);
}

}  // namespace
}  // namespace telun::ui
