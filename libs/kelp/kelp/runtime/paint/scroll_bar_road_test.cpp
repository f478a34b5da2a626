// The kit's scroll bar in a window: the paint reports the viewport's scrolling
// to the bar's observer, the pointer's handlers restyle the thumb, and all of
// it reaches the bar through its live cells without the view being built again;
// the window's scroll-bar mode reaches the bars as they are built, and bars
// built for another mode are not kept.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp_kit/scroll_bar/scroll_bar.h"
#include "kelp_kit/scroll_bar/scroll_bar_state.h"

namespace kelp::runtime::paint {
namespace {

int scroll_road_builds = 0;

// A 320 x 200 viewport over 1000 points of content: 800 to scroll.
el::El scroll_road_view(el::StateRef) {
  ++scroll_road_builds;
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(true);
  el::El list = el::El::column().size(320, 200).scroll(el::ScrollKind::Plain).child(el::El().key("tall").size(320, 1000));
  return el::El::column().key("app").child(kelp_kit::ScrollBar::view(theme, "road-area", "scroll", std::move(list)));
}

TEST(ScrollBarRoad, ScrollingAndHoveringMoveTheBarWithoutBuildingTheViewAgain) {
  scroll_road_builds = 0;
  testing::Window w(scroll_road_view);
  w.frame(0.25);
  w.frame(0.25);
  // The window tells the bar which window it is in.
  const auto bar = kelp_kit::scroll_bar_state(w.rt.serial, "road-area");
  const int builds = scroll_road_builds;
  // The first report lays the track over the right edge and hides the idle bar.
  EXPECT_EQ(bar->track->read().first, (kelp_kit::Lanes{306, 2, 14, 196}));
  EXPECT_NEAR(bar->slot->read().first[3], 39.2f, 1e-3);
  EXPECT_EQ(bar->phase, kelp_kit::ScrollPhase::AutoHiding);
  EXPECT_EQ(bar->opacity->read().first[0], 0.0f);

  // A scroll by the user shows the bar, which fades after its idle delay.
  gesture::queue_wheel(w.rt, {.dy = -400, .x = 10, .y = 100, .precise = true});
  for (int i = 0; i < 30; ++i) w.frame(0.1);
  EXPECT_NEAR(w.offset("scroll"), 400, 0.01);
  EXPECT_NEAR(bar->slot->read().first[1], 400.0f / 800.0f * (196 - 39.2f), 1e-2);
  EXPECT_EQ(bar->opacity->mode(), live::SetMode::FromTo);
  EXPECT_EQ(bar->opacity->pulse_first()[0], 1.0f);
  EXPECT_GT(bar->fade_deadline, 0);

  // Over the track the thumb widens and takes the hover colour.
  pointer::motion(w.rt, true, 312, 100);
  w.frame(0.1);
  EXPECT_TRUE(bar->over_track);
  EXPECT_EQ(bar->thumb->read().first[2], 10.0f);
  EXPECT_EQ(bar->fade_deadline, std::numeric_limits<double>::infinity());
  EXPECT_EQ(scroll_road_builds, builds);
}

TEST(ScrollBarRoad, DraggingTheThumbScrollsTheViewByTheTracksShare) {
  testing::Window w(scroll_road_view);
  w.rt.scroll_bar_mode = el::ScrollBarMode::Always;  // shown, so it takes the pointer
  w.frame(0.25);
  w.frame(0.25);
  // The thumb, 39.2 points tall, rests at the top of its 196-point track:
  // moving it by half of the 156.8 points left scrolls half of the 800.
  pointer::motion(w.rt, true, 313, 20);
  w.frame(0.1);
  pointer::button(w.rt, 313, 20);
  w.frame(0.1);
  pointer::motion(w.rt, true, 313, 20 + 78.4f);
  for (int i = 0; i < 10; ++i) w.frame(0.1);
  pointer::button_release(w.rt, 313, 20 + 78.4f);
  w.frame(0.1);
  EXPECT_NEAR(w.offset("scroll"), 400, 1);
}

TEST(ScrollBarRoad, TheWindowsScrollBarModeReachesItsBarsWhileTheViewIsBuilt) {
  const struct {
    el::ScrollBarMode mode;
    bool hide_when_automatic;
    kelp_kit::ScrollPhase phase;
    float idle_opacity;
  } cases[] = {
      {el::ScrollBarMode::Always, true, kelp_kit::ScrollPhase::Always, 1.0f},
      {el::ScrollBarMode::WhenScrolling, true, kelp_kit::ScrollPhase::AutoHiding, 0.0f},
      {el::ScrollBarMode::Automatic, false, kelp_kit::ScrollPhase::Always, 1.0f},
      {el::ScrollBarMode::Automatic, true, kelp_kit::ScrollPhase::AutoHiding, 0.0f},
  };
  for (const auto& c : cases) {
    testing::Window w(scroll_road_view);
    w.rt.scroll_bar_mode = c.mode;
    w.rt.scroll_bars_hide_when_automatic = c.hide_when_automatic;
    w.frame(0.25);
    w.frame(0.25);
    const auto bar = kelp_kit::scroll_bar_state(w.rt.serial, "road-area");
    EXPECT_EQ(bar->phase, c.phase) << static_cast<int>(c.mode);
    EXPECT_EQ(bar->opacity->read().first[0], c.idle_opacity) << static_cast<int>(c.mode);
  }
}

// 400 rows of 20 points in the bar's 100-point viewport: a scroll may build
// only the rows that enter it.
el::El rows_bar_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(true);
  el::El list = el::El::column()
                    .key("list")
                    .virtual_rows([](const testing::NoState&, std::uint64_t i) { return "r" + std::to_string(i); },
                                  [](const testing::NoState&, std::uint64_t) { return el::El::column().height(20); },
                                  400, 20)
                    .growth({})
                    .follow(el::FollowSpec{});
  el::El viewport = el::El::column().size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(list));
  return el::El::column().key("app").child(kelp_kit::ScrollBar::view(theme, "rows-area", "vp", std::move(viewport)));
}

// A commit after the window's scroll-bar mode changed builds the whole view, so
// the bars built before it (here the bar around a virtual list, which a scroll
// would otherwise keep while it builds only the entering rows) take the new mode.
TEST(ScrollBarRoad, ACommitAfterTheScrollBarModeChangesBuildsTheBarsForTheNewMode) {
  testing::Window w(rows_bar_view);
  w.rt.scroll_bar_mode = el::ScrollBarMode::Always;
  w.frame(0.25);
  w.frame(0.25);
  const auto bar = kelp_kit::scroll_bar_state(w.rt.serial, "rows-area");
  ASSERT_EQ(bar->phase, kelp_kit::ScrollPhase::Always);
  double offset = 0;
  const auto scroll_commit = [&] {
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = offset += 2000;
    w.driver.partial_ok = true;
    runtime::Tx tx;
    w.rt.services.commit->commit(w.rt, tx);
    return w.driver.last_road;
  };
  EXPECT_EQ(scroll_commit(), commit::Road::Remount) << "an unchanged mode builds only the rows";
  w.rt.scroll_bar_mode = el::ScrollBarMode::WhenScrolling;
  EXPECT_EQ(scroll_commit(), commit::Road::Full);
  // The paint reports the new offset to a bar built for the new mode, which
  // fades while it idles.
  for (int i = 0; i < 10; ++i) w.frame(0.1);
  EXPECT_EQ(bar->phase, kelp_kit::ScrollPhase::AutoHiding);
  EXPECT_EQ(bar->opacity->read().first[0], 0.0f);
  EXPECT_EQ(scroll_commit(), commit::Road::Remount) << "the mode holds again";
}

// The section the view below memoises: built once, handed back as built.
std::optional<el::El> built_section;

el::El memo_section_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(true);
  if (!built_section) {
    el::El list = el::El::column().size(320, 150).scroll(el::ScrollKind::Plain).child(el::El().size(320, 1000));
    std::vector<el::El> items;
    items.push_back(kelp_kit::ScrollBar::view(theme, "memo-area", "scroll", std::move(list)));
    el::El built = el::El::column().key("section").shared_children(
        el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(items)}));
    auto handle = std::make_shared<const el::MemoHandle>(el::MemoHandle{.key = 1, .valid = true, .element = built});
    built_section = std::move(built).memo(std::move(handle));
  }
  return el::El::column().key("app").child(el::El(*built_section));
}

// A memoised subtree keeps its nodes from commit to commit while the window's
// scroll bars stay as they were, and is flattened again for bars that show
// otherwise.
TEST(ScrollBarRoad, AMemoisedSubtreeKeepsItsNodesOnlyUnderTheScrollBarsItWasBuiltFor) {
  built_section.reset();
  // With frame timing on, the apply records the node ranges the commit carried over.
  struct TimingOn {
    bool saved = std::exchange(timing::thread_timing().frame_timing_on, true);
    ~TimingOn() { timing::thread_timing().frame_timing_on = saved; }
  } timing_on;
  testing::Window w(memo_section_view);
  w.rt.scroll_bar_mode = el::ScrollBarMode::Always;
  w.frame(0.25);
  w.frame(0.25);
  const struct {
    el::ScrollBarMode mode;
    bool hide_when_automatic;
    bool nodes_kept;
  } commits[] = {
      {el::ScrollBarMode::Always, true, true},
      {el::ScrollBarMode::WhenScrolling, true, false},
      {el::ScrollBarMode::WhenScrolling, true, true},
      {el::ScrollBarMode::Automatic, true, false},
      {el::ScrollBarMode::Automatic, false, false},
      {el::ScrollBarMode::Automatic, false, true},
      {el::ScrollBarMode::Always, false, false},
      {el::ScrollBarMode::Always, true, true},  // hiding does not change bars that always show
  };
  for (const auto& c : commits) {
    w.rt.scroll_bar_mode = c.mode;
    w.rt.scroll_bars_hide_when_automatic = c.hide_when_automatic;
    const std::uint64_t before = w.rt.commit_count;
    w.commit_next_frame();
    w.frame(0.1);
    ASSERT_GT(w.rt.commit_count, before);
    const std::vector<interaction::ReusedRange>& kept = w.rt.reused_ranges;
    EXPECT_EQ(kept.size(), c.nodes_kept ? 1u : 0u)
        << static_cast<int>(c.mode) << (c.hide_when_automatic ? " hiding" : " staying");
    if (c.nodes_kept && kept.size() == 1) {
      EXPECT_EQ(kept[0].first, w.index("section"));
      EXPECT_EQ(kept[0].count, w.rt.nodes.size() - w.index("section"));
    }
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
