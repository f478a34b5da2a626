/*
 * Checks the state a new runtime starts in, and the media clock and view context that outlive a
 * single runtime. Most tests build a bare runtime through one helper and inspect it directly or
 * after a frame. Because the clock, its players and the serial counter are shared between tests,
 * expectations either set them first or compare relative values.
 */
#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"

#include <gtest/gtest.h>

#include "kelp/runtime/media_clock.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

// The view yields an empty element and the text context is null, so these runtimes must not be
// given text to lay out.
std::unique_ptr<Runtime> make(float scale, bool dark = true) {
  return std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), dark,
                                   nullptr, 440.0f, 112.0f, scale);
}

TEST(RuntimeNew, StartsOnVirtualTimeReadyToCommit) {
  const auto rt = make(1.0f);
  EXPECT_TRUE(rt->on_virtual_time());
  EXPECT_EQ(rt->clock, 0.0);
  EXPECT_TRUE(rt->needs_commit);
  EXPECT_EQ(rt->commit_count, 0u);
  EXPECT_TRUE(rt->active);
  EXPECT_TRUE(rt->wake_handle->active());
  EXPECT_FALSE(rt->wake_handle->requested());
  EXPECT_EQ(rt->viewport, (std::array<float, 2>{440.0f, 112.0f}));
  EXPECT_EQ(rt->accent[1], (el::Color{0.003035f, 0.23074f, 1.0f, 1.0f}));
  EXPECT_EQ(rt->accent_half[0], (el::Color{0.0f, 0.194618f, 1.0f, 0.5f}));
  rt->frame(0.0, 0.0);
  EXPECT_EQ(rt->commit_count, 1u);  // the first frame commits although nothing changed
}

// The counter runs on across tests, so only the difference is fixed; no runtime may be built
// between the two.
TEST(RuntimeNew, SerialsAreConsecutive) {
  const auto a = make(1.0f);
  const auto b = make(1.0f);
  EXPECT_EQ(b->serial, a->serial + 1);
  EXPECT_GE(a->serial, 1u);
}

// The window keeps the scale it was given; just the motion store's copy has the lower bound.
TEST(RuntimeNew, MotionScaleIsAtLeastOne) {
  struct Case {
    float scale, motion;
  };
  for (const Case c : {Case{0.5f, 1.0f}, Case{2.0f, 2.0f}}) {
    const auto rt = make(c.scale);
    EXPECT_EQ(rt->scale, c.scale);
    EXPECT_EQ(rt->motion->store.scale(), c.motion);
  }
}

TEST(RuntimeNew, RestartsTheThreadsMediaClock) {
  // A value other than zero makes the reset by the constructor visible.
  media_clock::set(12.5);
  const auto rt = make(1.0f);
  EXPECT_EQ(media_clock::now(), 0.0);
}

// Records the last clock it received; -1 stands for no tick, since the tests tick with positive
// values.
struct Player final : VideoPlayer {
  void tick(double clock) override { last = clock; }
  double last = -1.0;
};

// The gone players are registered before and between the live ones, so a removal that disturbs the
// order or skips a neighbour shows up.
TEST(MediaClock, TickDropsGonePlayersAndKeepsTheOrder) {
  auto a = std::make_shared<Player>(), b = std::make_shared<Player>();
  {
    // Both die at the end of this block, which holds only if registering a player does not keep it
    // alive.
    auto dead1 = std::make_shared<Player>(), dead2 = std::make_shared<Player>();
    media_clock::add_player(dead1);
    media_clock::add_player(a);
    media_clock::add_player(dead2);
    media_clock::add_player(b);
  }
  const auto live = media_clock::tick(3.0);
  // The exact count also requires that no player of an earlier test is still alive on the list.
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].get(), a.get());
  EXPECT_EQ(live[1].get(), b.get());
  EXPECT_EQ(media_clock::now(), 3.0);
  // A second tick shows that the surviving players stay registered.
  EXPECT_EQ(media_clock::tick(4.0).size(), 2u);
}

TEST(MediaClock, VirtualFramesStepThePlayers) {
  const auto rt = make(1.0f);
  auto p = std::make_shared<Player>();
  media_clock::add_player(p);
  // The clock starts at 0 and only the paint advance is 0.25, so the player must see 0.25.
  rt->frame(0.0, 0.25);
  EXPECT_EQ(p->last, 0.25);
  // Setting a start instant takes the runtime off virtual time. The player's record is reset so
  // that a stray tick would show.
  rt->start_instant = std::chrono::steady_clock::now();
  p->last = -1.0;
  rt->frame(0.0, 0.25);
  EXPECT_EQ(p->last, -1.0);  // real time: players follow their own clock
}

// Each enter returns the pair it replaced: outer, then inner, then outer again. The last call puts
// back what was set before the test, so nothing leaks into later ones.
TEST(ViewContext, EnterReturnsThePreviousPair) {
  const ViewSettings outer{.bytes = {0, 1, 1}, .runtime_id = 3};
  const ViewSettings saved = view_context::enter(outer);
  const ViewSettings inner{.bytes = {2, 0, 0}, .runtime_id = 4};
  EXPECT_EQ(view_context::enter(inner), outer);
  EXPECT_EQ(view_context::enter(outer), inner);
  EXPECT_EQ(view_context::enter(saved), outer);
}

}  // namespace
}  // namespace kelp::runtime
