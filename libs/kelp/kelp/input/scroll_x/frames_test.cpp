// Horizontal motion in a window's frames: the frame's scroll step plays out a
// fling's momentum and a settle spring on the driver's scroll states, and
// the scroll service reports motion until it ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::input {
namespace {

// app > strip (200 x 60, scrolls sideways) > five cells of 100: room for 300.
struct Window {
  runtime::commit_driver::Driver* driver = nullptr;
  std::unique_ptr<runtime::testing::BareWindow> bare;
  window_state::WindowState* rt = nullptr;
  std::shared_ptr<bool> with_strip = std::make_shared<bool>(true);

  Window() {
    auto view = [with_strip = with_strip](el::StateRef) {
      if (!*with_strip) return el::El::column().key("app");
      el::El strip = el::El()
                         .direction(el::FlexDirection::Row)
                         .key("strip")
                         .size(200, 60)
                         .scroll(el::ScrollKind::Plain, el::ScrollAxes::Horizontal);
      for (int i = 0; i < 5; ++i) strip = std::move(strip).child(el::El().key("c" + std::to_string(i)).size(100, 60));
      return el::El::column().key("app").child(std::move(strip));
    };
    runtime::Services services = runtime::commit_driver::window_services();
    driver = &dynamic_cast<runtime::commit_driver::Driver&>(*services.commit);
    bare = std::make_unique<runtime::testing::BareWindow>(runtime::testing::BareSpec{
        .view = view, .text = true, .width = 320.0f, .height = 200.0f, .services = std::move(services)});
    rt = &bare->state();
    // The first frame commits the view; the scroll limits are read at the next.
    bare->frame(0.016, 0.016);
    bare->frame(0.016, 0.016);
  }
  commit::ScrollState& strip() {
    for (const commit::FlatNode& n : rt->nodes)
      if (n.key == "strip") return driver->state.scroll_states.at(n.id);
    throw std::runtime_error("no strip");
  }
  bool moving() { return rt->services.scroll->any_motion(*rt); }
  // Frames of 1/60 s until the strip rests; how many it took.
  int run_out() {
    int frames = 0;
    while (moving() && frames < 1000) {
      bare->frame(1.0 / 60.0, 0.0);
      ++frames;
    }
    return frames;
  }
};

TEST(ScrollXFrames, AFlingGlidesFrameByFrameAndStopsAtTheEnd) {
  Window w;
  ASSERT_EQ(w.strip().x.max, 300.0);
  EXPECT_FALSE(w.moving());
  w.strip().x.velocity = 500.0f;
  EXPECT_TRUE(w.moving());
  w.bare->frame(1.0 / 60.0, 0.0);
  const double first = w.strip().x.offset;
  EXPECT_NEAR(first, 8.2, 0.1);
  w.bare->frame(1.0 / 60.0, 0.0);
  EXPECT_GT(w.strip().x.offset, first);
  EXPECT_GT(w.run_out(), 0);
  // 500 points per second glide about 250 points: short of the end.
  EXPECT_NEAR(w.strip().x.offset, 250.0, 2.0);
  w.strip().x.velocity = 3000.0f;
  w.run_out();
  EXPECT_EQ(w.strip().x.offset, 300.0);
  EXPECT_FALSE(w.strip().x.velocity.has_value());
}

TEST(ScrollXFrames, AStripThatIsGoneAsksForNoMoreFrames) {
  Window w;
  w.strip().x.velocity = 500.0f;
  ASSERT_TRUE(w.moving());
  *w.with_strip = false;
  w.rt->needs_commit = true;
  w.bare->frame(1.0 / 60.0, 0.0);
  EXPECT_FALSE(w.moving());
}

TEST(ScrollXFrames, ASettleTargetIsReachedInTheFrames) {
  Window w;
  w.strip().x.target = 120.0;
  const int frames = w.run_out();
  EXPECT_GT(frames, 1);
  EXPECT_EQ(w.strip().x.offset, 120.0);
}

}  // namespace
}  // namespace kelp::input
