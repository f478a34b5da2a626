// The settle gap in a window's frames: a pinned transcript whose viewport grows at its
// bottom keeps its rows where they were drawn, then lets them down to the new end over
// frames; under reduced motion they land there at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

// vp (320 x `height`, sticks to its end) > list (follows its rows) > ten rows of 50.
el::El gap_transcript(float height) {
  el::El list = el::El::column().key("list").follow({});
  for (int i = 0; i < 10; ++i) list = std::move(list).child(el::El().key("r" + std::to_string(i)).size(320, 50));
  return el::El::column().key("app").child(
      el::El::column().key("vp").size(320, height).scroll(el::ScrollKind::StickToEnd).child(std::move(list)));
}

struct GapTranscript {
  std::shared_ptr<float> height = std::make_shared<float>(100.0f);
  runtime::paint::testing::Window w;
  explicit GapTranscript(bool reduced) : w([h = height](el::StateRef) { return gap_transcript(*h); }) {
    w.rt.reduced_motion = reduced;
    for (int i = 0; i < 20; ++i) w.frame(1.0 / 60);
  }
  commit::ScrollState& vp() { return w.driver.state.scroll_states.at(w.node("vp").id); }
  float last_row_bottom() {
    const auto& r = w.road.tables().drawn_rect[w.index("r9")];
    return r.y + r.h;
  }
  void grow_viewport() {
    *height = 130.0f;
    w.commit_next_frame();
    w.frame(1.0 / 60);
  }
};

TEST(SettleGapFrames, APinnedViewportThatGrowsAtItsBottomLetsItsRowsDownOverFrames) {
  GapTranscript t(false);
  ASSERT_TRUE(t.vp().pinned);
  ASSERT_EQ(t.vp().y.offset, 400.0);
  ASSERT_NEAR(t.last_row_bottom(), 100.0f, 0.5f);
  t.grow_viewport();
  EXPECT_EQ(t.vp().y.offset, 370.0) << "the pin keeps the offset at the new end";
  const float gap = t.vp().gap.value();
  EXPECT_GT(gap, 20.0f) << "the gap holds the rows where they were drawn";
  EXPECT_LE(gap, 30.0f);
  EXPECT_NEAR(t.last_row_bottom(), 130.0f - gap, 1.0f);
  float last = gap;
  int frames = 0;
  for (; frames < 240 && t.vp().gap.value() > 0.0f; ++frames) {
    t.w.frame(1.0 / 60);
    EXPECT_LE(t.vp().gap.value(), last) << frames;
    last = t.vp().gap.value();
  }
  EXPECT_GT(frames, 3) << "the rows come down over frames";
  EXPECT_LT(frames, 240);
  t.w.frame(1.0 / 60);
  EXPECT_NEAR(t.last_row_bottom(), 130.0f, 0.5f);
  EXPECT_TRUE(t.vp().pinned);
}

TEST(SettleGapFrames, TheGapClosesOverTheSameFramesWhereverTheirTimeIsStepped) {
  // The gap of each frame after the viewport grew, each frame of 1/60 s split so.
  const auto closing = [](double advance, double paint) {
    GapTranscript t(false);
    *t.height = 130.0f;
    t.w.commit_next_frame();
    std::vector<float> gaps;
    for (int i = 0; i < 240; ++i) {
      t.w.rt.frame(advance, paint);
      gaps.push_back(t.vp().gap.value());
      if (gaps.back() == 0.0f) break;
    }
    return gaps;
  };
  const std::vector<float> before_input = closing(1.0 / 60, 0);
  ASSERT_GT(before_input.size(), 4u);
  ASSERT_GT(before_input.front(), 20.0f);
  ASSERT_EQ(before_input.back(), 0.0f);
  struct Split {
    const char* name;
    double advance, paint;
  };
  const std::vector<Split> splits{
      {"all in the paint", 0, 1.0 / 60},
      {"a window's frame", 1.0 / 120, 1.0 / 120},
  };
  for (const Split& c : splits) {
    const std::vector<float> gaps = closing(c.advance, c.paint);
    ASSERT_EQ(gaps.size(), before_input.size()) << c.name;
    for (std::size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], before_input[i], 1e-3f) << c.name << " " << i;
  }
}

TEST(SettleGapFrames, UnderReducedMotionTheGapIsZeroAtAllTimes) {
  GapTranscript t(true);
  t.grow_viewport();
  EXPECT_EQ(t.vp().gap.value(), 0.0f);
  EXPECT_NEAR(t.last_row_bottom(), 130.0f, 0.5f);
  for (int i = 0; i < 10; ++i) {
    t.w.frame(1.0 / 60);
    EXPECT_EQ(t.vp().gap.value(), 0.0f);
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
