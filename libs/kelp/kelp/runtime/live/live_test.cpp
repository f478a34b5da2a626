/*
 * Checks the path of a live value from a cell written on any thread, through the wake and the
 * subscription, to the motion store, paint or text of the node that reads it. Most runtime tests
 * build nodes by hand, enter them in the motion scene, bind them to a cell and push them into the
 * list. Subscriptions must then be made anew, by rebinding the nodes or setting a waker, before a
 * write to the cell can count. The springs and colours are checked on the store's tracks right
 * after one pass, without waiting for a motion to run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/el/binding.h"
#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp_motion/color.h"

namespace kelp::runtime {
namespace {

using live::BindingSource;
using live::Lanes;
using live::Live;

// The view yields an empty element and there is no text context, so the tests supply whatever
// nodes they need themselves.
std::unique_ptr<Runtime> make_runtime() {
  auto rt = std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), true,
                                      nullptr, 400.0f, 300.0f, 1.0f);
  return rt;
}

// The id is entered in the motion scene as well, because a node the scene does not hold gets no
// subscription.
commit::FlatNode node_with_scene(Runtime& rt, commit::NodeId id) {
  commit::FlatNode node;
  node.id = id;
  rt.motion->insert(id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
  return node;
}

// Leaves both springs empty, so a sample jumps to its goal unless the test adds a spring.
el::Binding binding(std::shared_ptr<const Live<Lanes>> cell, el::BoundProperty kind,
                    live::SampleMode mode = live::SampleMode::Set) {
  el::Binding b;
  b.source = std::make_shared<BindingSource>(BindingSource{.cell = std::move(cell), .mode = mode});
  b.kind = kind;
  return b;
}

void bind(commit::FlatNode& node, el::Binding b) { commit::visual_mut(node).paint_tracks.push_back(std::move(b)); }

TEST(WakeHandle, WakesOncePerRisingEdgeOfRequestedWhileActive) {
  int wakes = 0;
  live::WakeHandle h([&] { ++wakes; });
  h.request();
  h.request();
  EXPECT_EQ(wakes, 1);  // two writes before the frame: one wake
  // Taking the request ends it, so the next one is a rising edge again. Without this step the
  // request below would be no new edge.
  EXPECT_TRUE(h.take_requested());
  h.set_active(false);
  h.request();
  EXPECT_EQ(wakes, 1);  // inactive: held, not woken
  h.set_active(true);
  EXPECT_EQ(wakes, 2);  // becoming active wakes exactly once
  // The request is still untaken here, but the handle was active already, so there is no second
  // wake.
  h.set_active(true);
  EXPECT_EQ(wakes, 2);
}

TEST(LiveRuntime, SetActiveWakesForAWriteMadeWhileInactive) {
  auto rt = make_runtime();
  int wakes = 0;
  auto cell = std::make_shared<Live<Lanes>>();
  commit::FlatNode node = node_with_scene(*rt, 7);
  bind(node, binding(cell, el::BoundProperty::opacity));
  rt->nodes.push_back(std::move(node));
  rt->set_waker([&] { ++wakes; });
  // Setting the waker has subscribed the nodes already in the list; no rebind is needed here.
  ASSERT_EQ(rt->subscriptions.size(), 1u);
  rt->set_active(false);
  cell->set({0.5f});
  EXPECT_EQ(wakes, 0);
  rt->set_active(true);
  EXPECT_EQ(wakes, 1);
}

TEST(LiveRuntime, AnInactiveRuntimeLeavesItsNodesAlone) {
  auto rt = make_runtime();
  auto cell = std::make_shared<Live<Lanes>>();
  commit::FlatNode node = node_with_scene(*rt, 2);
  bind(node, binding(cell, el::BoundProperty::opacity));
  rt->nodes.push_back(std::move(node));
  rt->rebind_nodes();
  rt->set_active(false);
  cell->set({0.4f});
  // Even a forced pass is refused while inactive, and the missing goal below shows that no track
  // was made.
  EXPECT_FALSE(rt->apply_live_values(true));
  EXPECT_FALSE(rt->motion->store.goal1(2, kelp_motion::prop::Opacity).has_value());
  rt->set_active(true);
  // The value written while inactive was not lost: the first pass after activation picks it up
  // from the cell.
  rt->apply_live_values(true);
  EXPECT_FLOAT_EQ(*rt->motion->store.goal1(2, kelp_motion::prop::Opacity), 0.4f);
}

TEST(LiveRuntime, ReplacingTheWakerLeavesNothingOnTheOldHandle) {
  auto rt = make_runtime();
  int old_wakes = 0, new_wakes = 0;
  auto cell = std::make_shared<Live<Lanes>>();
  commit::FlatNode node = node_with_scene(*rt, 1);
  bind(node, binding(cell, el::BoundProperty::opacity));
  rt->nodes.push_back(std::move(node));
  rt->set_waker([&] { ++old_wakes; });
  // The second waker replaces the first before any write, so the write must reach the new one
  // alone. A subscription left on the old handle would show up as an old wake.
  rt->set_waker([&] { ++new_wakes; });
  cell->set({0.2f});
  EXPECT_EQ(old_wakes, 0);
  EXPECT_EQ(new_wakes, 1);
}

TEST(LiveRuntime, SubscriptionsFollowTheNodesThatReadLiveValues) {
  auto rt = make_runtime();
  auto shared = std::make_shared<Live<Lanes>>();
  auto unseen = std::make_shared<Live<Lanes>>();
  commit::FlatNode a = node_with_scene(*rt, 1);
  commit::FlatNode b = node_with_scene(*rt, 2);
  commit::FlatNode no_scene;  // a node the motion scene does not hold
  no_scene.id = 3;
  bind(a, binding(shared, el::BoundProperty::opacity));
  bind(b, binding(shared, el::BoundProperty::blur));
  bind(no_scene, binding(unseen, el::BoundProperty::opacity));
  rt->nodes.push_back(std::move(a));
  rt->nodes.push_back(std::move(b));
  rt->nodes.push_back(std::move(no_scene));
  rt->rebind_nodes();
  ASSERT_EQ(rt->subscriptions.size(), 1u);  // one record for the cell two nodes follow
  EXPECT_EQ(rt->subscriptions[0]->cell_id, shared->id());
  EXPECT_EQ(unseen->subscriber_count(), 0u);
  // A rebind marks the runtime dirty so that newly bound nodes get their values on the next pass,
  // even if no cell is written.
  EXPECT_TRUE(rt->live_dirty);

  rt->nodes.clear();
  // With no readers left the rebind drops the subscriptions and the dirty mark, and a forced pass
  // has nothing to do.
  rt->rebind_nodes();
  EXPECT_TRUE(rt->subscriptions.empty());
  EXPECT_FALSE(rt->live_dirty);
  EXPECT_FALSE(rt->apply_live_values(true));
}

TEST(LiveRuntime, LiveTextReplacesTheTextOnlyWhenItDiffers) {
  auto rt = make_runtime();
  auto cell = std::make_shared<Live<std::string>>("12 words");
  commit::FlatNode node = node_with_scene(*rt, 4);
  el::TextBody body;
  body.text = "12 words";
  body.live_source = cell;
  node.text = el::Rc<el::TextBody>::make(std::move(body));
  // An empty layout stands in for a finished one, so that its presence tells whether the pass laid
  // the text out again.
  node.text_layout = el::Rc<text::ParaLayout>::make(text::ParaLayout{});
  rt->nodes.push_back(std::move(node));
  rt->rebind_nodes();
  cell->set("12 words");
  rt->apply_live_values(true);
  EXPECT_TRUE(rt->nodes[0].text_layout);  // same text: layout untouched
  cell->set("13 words");
  rt->apply_live_values(true);
  EXPECT_EQ(rt->nodes[0].text->text, "13 words");
  EXPECT_FALSE(rt->nodes[0].text_layout);  // laid out again (as a label)
}

struct OpacityCase {
  const char* name;
  std::optional<SpringSpec> spring, second;
  float current;  // the opacity the store holds before the sample
  live::SampleMode mode;
  float value;
  float goal;
  double duration;  // of the motion started; 0 for a set goal
};

// Each case puts a known opacity in the store, writes one sample and reads back the goal and the
// length of the motion. The value 1.4 must be clamped to 1 before it becomes the goal, and the
// fall from 0.8 to 0.2 must last the second spring's 0.1 seconds.
TEST(LiveRuntime, OpacityBindingClampsAndChoosesItsSpring) {
  const SpringSpec first{0.3f, 0.0f}, second{0.1f, 0.0f};
  using enum live::SampleMode;
  const std::vector<OpacityCase> cases = {
      {"above one springs toward one", first, std::nullopt, 0.5f, MoveTo, 1.4f, 1.0f, 0.3},
      {"below zero springs toward zero", first, std::nullopt, 0.5f, MoveTo, -0.2f, 0.0f, 0.3},
      {"falling uses the second spring", first, second, 0.8f, MoveTo, 0.2f, 0.2f, 0.1},
      {"rising uses the first spring", first, second, 0.8f, MoveTo, 0.9f, 0.9f, 0.3},
      {"a set sample sets the goal", first, std::nullopt, 0.5f, Set, 0.7f, 0.7f, 0.0},
  };
  for (const OpacityCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto rt = make_runtime();
    auto cell = std::make_shared<Live<Lanes>>();
    commit::FlatNode node = node_with_scene(*rt, 9);
    el::Binding b = binding(cell, el::BoundProperty::opacity, c.mode);
    b.spring = c.spring;
    b.second_spring = c.second;
    bind(node, std::move(b));
    rt->nodes.push_back(std::move(node));
    rt->rebind_nodes();
    // The current value has to be in the store before the pass, since rising or falling is judged
    // against it.
    rt->motion->store.jump1(9, kelp_motion::prop::Opacity, kelp_motion::ValueKind::Fraction, c.current);
    cell->set({c.value});
    rt->apply_live_values(true);
    kelp_motion::Store& store = rt->motion->store;
    EXPECT_FLOAT_EQ(*store.goal1(9, kelp_motion::prop::Opacity), c.goal);
    const std::uint32_t track = *store.find(9, kelp_motion::prop::Opacity);
    // A set goal starts no motion, so only the spring cases have an end to compare.
    if (c.duration > 0) {
      EXPECT_NEAR(store.record(track).expected_end - store.time(), c.duration, 1e-6);
    }
  }
}

// The end of the second leg is the sample's time plus the duration of the spring chosen for it:
// 0.5 + 0.3 when the first spring carries on, 0.5 + 0.2 when a second is given. A first leg with
// no delayed second would end at 0.3 instead.
TEST(LiveRuntime, TwoPointSampleStartsItsSecondLegAfterItsTime) {
  struct Case {
    const char* name;
    SpringSpec spring;
    std::optional<SpringSpec> second;
    float time;
    double end;  // of the second leg, after the sample's time
  };
  const std::vector<Case> cases = {
      {"the first spring carries on", {0.3f, 0.0f}, std::nullopt, 0.5f, 0.5 + 0.3},
      {"the second spring leads the second leg", {0.3f, 0.0f}, SpringSpec{0.2f, 0.1f}, 0.5f, 0.5 + 0.2},
      {"a spring of a microsecond is instant", {0.000001f, 0.0f}, std::nullopt, 0.5f, 0.5},
      {"a time of zero becomes 0.0001", {0.3f, 0.0f}, std::nullopt, 0.0f, 0.0001 + 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rt = make_runtime();
    auto cell = std::make_shared<Live<Lanes>>();  // storing the value a cell holds is no change
    commit::FlatNode node = node_with_scene(*rt, 6);
    el::Binding b;
    // The source's duration is what arrives as the sample's time, the delay of the second leg.
    b.source = std::make_shared<BindingSource>(
        BindingSource{.cell = cell, .mode = live::SampleMode::FromTo, .duration = c.time});
    b.kind = el::BoundProperty::opacity;
    b.spring = c.spring;
    b.second_spring = c.second;
    bind(node, std::move(b));
    rt->nodes.push_back(std::move(node));
    rt->rebind_nodes();
    cell->set({0.1f});
    rt->apply_live_values(true);  // the first value read: nothing to move from yet
    // Only this second write gives the sample two points, 0.1 and 0.9.
    cell->set({0.9f});
    rt->apply_live_values(true);
    const kelp_motion::Store& store = rt->motion->store;
    const std::uint32_t track = *store.find(6, kelp_motion::prop::Opacity);
    EXPECT_NEAR(store.record(track).expected_end - store.time(), c.end, 1e-6);
  }
}

// The paint must hold the cell's lanes exactly, without the store's colour conversion. The cell
// starts at opaque black, so a pass that painted the old end of the sample would be seen.
TEST(LiveRuntime, FillColourSampleOfModeTwoWritesItsTarget) {
  auto rt = make_runtime();
  auto cell = std::make_shared<Live<Lanes>>(Lanes{0, 0, 0, 1});
  commit::FlatNode node = node_with_scene(*rt, 5);
  bind(node, binding(cell, el::BoundProperty::fill, live::SampleMode::FromTo));
  rt->nodes.push_back(std::move(node));
  rt->rebind_nodes();
  cell->set({0.25f, 0.5f, 0.75f, 1.0f});
  rt->apply_live_values(true);
  EXPECT_EQ(paint_of(rt->nodes[0]).background, (el::Color{0.25f, 0.5f, 0.75f, 1.0f}));
}

// The store moves colours as premultiplied OKLab: a cell's colour is handed to
// it converted, so a translucent white stays white (a cell's lanes taken as
// OKLab drew it red) and reaches the paint as the colour written.
TEST(LiveRuntime, FillColourOfEveryModeReachesTheMotionStoreAsTheColourWritten) {
  // The low alphas matter: the store's lanes are premultiplied, so a conversion that skipped that
  // step would return another colour. No case has a spring, so every mode jumps and the result can
  // be read at once.
  const struct {
    live::SampleMode mode;
    el::Color colour;
  } cases[] = {
      {live::SampleMode::Set, {1, 1, 1, 0.05f}},
      {live::SampleMode::Written, {1, 1, 1, 0.05f}},
      {live::SampleMode::FromTo, {0.25f, 0.5f, 0.75f, 1}},
      {live::SampleMode::MoveTo, {0, 0, 0, 0.1f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto rt = make_runtime();
    auto cell = std::make_shared<Live<Lanes>>();
    commit::FlatNode node = node_with_scene(*rt, 5);
    bind(node, binding(cell, el::BoundProperty::fill, c.mode));
    rt->nodes.push_back(std::move(node));
    rt->rebind_nodes();
    cell->set({c.colour.r, c.colour.g, c.colour.b, c.colour.a});
    rt->apply_live_values(true);
    const std::optional<std::array<float, 4>> lanes = rt->motion->store.value4(5, el::prop_id(el::MotionProp::fill));
    ASSERT_TRUE(lanes.has_value());
    // Converts back to linear light for the comparison; the tolerance covers rounding on the way
    // there and back.
    const el::Color shown = kelp_motion::color::from_oklab_linear(*lanes);
    EXPECT_NEAR(shown.r, c.colour.r, 1e-4f);
    EXPECT_NEAR(shown.g, c.colour.g, 1e-4f);
    EXPECT_NEAR(shown.b, c.colour.b, 1e-4f);
    EXPECT_NEAR(shown.a, c.colour.a, 1e-4f);
  }
}

// Writers on other threads hammer cells that the runtime's nodes follow while
// the UI thread runs a frame on every wake and now and then hides and shows
// the window. A wake needs a request that the window has not taken yet, so
// there is at most one wake per frame (plus one per reactivation, and one
// still pending at the end); and the last value of every cell reaches its node.
TEST(LiveStress, AtMostOneWakePerFrameFromOtherThreads) {
  constexpr int kCells = 8, kWriters = 4, kWrites = 3000;
  auto rt = make_runtime();
  rt->start_instant = std::chrono::steady_clock::now();  // real time: one request taken per frame
  std::vector<std::shared_ptr<Live<Lanes>>> cells;
  for (int i = 0; i < kCells; ++i) {
    cells.push_back(std::make_shared<Live<Lanes>>());
    commit::FlatNode node = node_with_scene(*rt, static_cast<commit::NodeId>(i + 1));
    bind(node, binding(cells.back(), el::BoundProperty::opacity));
    rt->nodes.push_back(std::move(node));
  }
  std::mutex m;
  std::condition_variable cv;
  std::uint64_t wakes = 0;
  int writers_left = kWriters;
  // Runs on whichever thread makes the request, and on the UI thread when the window is shown
  // again, so the count needs the lock.
  rt->set_waker([&] {
    const std::lock_guard lock(m);
    ++wakes;
    cv.notify_one();
  });
  ASSERT_EQ(rt->subscriptions.size(), static_cast<std::size_t>(kCells));

  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // Each writer starts at its own cell and goes round all eight, so writers compete for every
      // cell. The values run from 0 to 0.99, inside the opacity range, so clamping cannot make a
      // goal differ from what was written.
      for (int i = 0; i < kWrites; ++i) cells[(w + i) % kCells]->set({static_cast<float>((w * 7 + i) % 100) / 100.0f});
      const std::lock_guard lock(m);
      --writers_left;
      cv.notify_one();
    });
  }
  std::uint64_t frames = 0, reactivations = 0, seen = 0;
  for (;;) {
    {
      // The lock must end with this block: showing the window below can call the waker on this
      // same thread, which would then wait for a mutex it already holds.
      std::unique_lock lock(m);
      // The predicate compares counts, so a wake that came during the last frame is not missed and
      // a spurious return does no harm.
      cv.wait(lock, [&] { return wakes != seen || writers_left == 0; });
      // Finished writers alone are not enough to stop; a wake not yet answered still gets its
      // frame.
      if (wakes == seen && writers_left == 0) break;
      seen = wakes;
    }
    rt->frame(0.0, 0.0);
    ++frames;
    if (frames % 5 == 0) {
      rt->set_active(false);
      rt->set_active(true);
      ++reactivations;
    }
  }
  for (std::thread& t : writers) t.join();
  // One more frame after the join takes up any write that was still pending when the loop ended.
  rt->frame(0.0, 0.0);
  ++frames;
  {
    const std::lock_guard lock(m);
    EXPECT_GE(wakes, 1u);
    // With 100 frames and 20 reactivations, for example, at most 121 wakes are allowed, however
    // many of the 12000 writes fell between them.
    EXPECT_LE(wakes, frames + reactivations + 1);
    RecordProperty("wakes", static_cast<int>(wakes));
    RecordProperty("frames", static_cast<int>(frames));
    RecordProperty("reactivations", static_cast<int>(reactivations));
  }
  for (int i = 0; i < kCells; ++i) {
    // Which writer came last is up to the scheduler, so the expected value is read from the cell
    // and not worked out.
    const float last = cells[i]->read().first[0];
    EXPECT_FLOAT_EQ(*rt->motion->store.goal1(static_cast<commit::NodeId>(i + 1), kelp_motion::prop::Opacity), last);
  }
}

}  // namespace
}  // namespace kelp::runtime
