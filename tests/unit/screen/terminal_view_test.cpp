// The terminal host's copy of the cells, kept up to date from the changed areas alone.
#include <functional>

#include "screen/commands.h"
#include "screen/screen_dump.h"
#include "screen/windows.h"
#include "screen_fixture.h"

namespace telun::screen {
namespace {

// Keeps a copy of the cells as the terminal host does: updated from each changed area.
class ViewKeepingHost : public RecordingHost {
 public:
  void canvas_changed(const platform::CanvasView&, const platform::PixelRect& dirty) override {
    update_terminal_view(view, dirty);
  }
  platform::TtyScreen view;
};

class TerminalViewTest : public ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto h = std::make_unique<ViewKeepingHost>();
    keeper_ = h.get();
    host_ = h.get();
    platform::set_host(std::move(h));
    update_terminal_view(keeper_->view, {});  // the first copy is whole
  }
  int bits_per_pixel() const override { return GetParam(); }

  // A copy taken whole, now.
  static platform::TtyScreen fresh() {
    platform::TtyScreen view;
    update_terminal_view(view, {});
    return view;
  }
  ViewKeepingHost* keeper_ = nullptr;
};

TEST_P(TerminalViewTest, ChangedAreasKeepTheCopyEqualToAFreshOne) {
  struct Step {
    const char* what;
    std::function<void()> draw;
  } steps[] = {
      {"text", [] { cmd_xyz(2, 3, "Hello"); }},
      {"coloured text", [] {
         cmd_set_attr(0x1E);
         cmd_xyz(24, 70, "corner");
       }},
      {"window with shadow", [] {
         OknoArgs a;
         a.top = 5, a.left = 10, a.height = 6, a.width = 30, a.attribute = 0x4F, a.flags = 0x10;
         cmd_okno(a);
         cmd_xyz(1, 1, "inside");
       }},
      {"scrolling inside the window", [] {
         for (int i = 0; i < 8; ++i) cmd_xyzn("line\n");
       }},
      {"window closed", [] { cmd_clswin(1); }},
      {"screen cleared", [] { cmd_cls(); }},
  };
  for (const Step& step : steps) {
    step.draw();
    const platform::TtyScreen whole = fresh();
    ASSERT_EQ(keeper_->view.columns, whole.columns) << step.what;
    ASSERT_EQ(keeper_->view.rows, whole.rows) << step.what;
    int differing = 0;
    for (std::size_t i = 0; i < whole.cells.size(); ++i) differing += !(keeper_->view.cells[i] == whole.cells[i]);
    EXPECT_EQ(differing, 0) << "after " << step.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TerminalViewTest, ::testing::Values(4, 8, 24));

}  // namespace
}  // namespace telun::screen
