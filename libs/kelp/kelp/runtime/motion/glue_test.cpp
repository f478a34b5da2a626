#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/commit/motion/flights.h"
#include "kelp/commit/motion/landing_hold.h"
#include "kelp/commit/motion/loop_clock.h"
#include "kelp/commit/motion/tracks.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/paint/pass/time_step.h"
#include "kelp/runtime/motion/clear_color.h"
#include "kelp/runtime/motion/growth_rows.h"
#include "kelp/runtime/motion/paint_checks.h"
#include "kelp/runtime/motion/props.h"
#include "kelp_motion/color.h"

namespace kelp::runtime::motion {
namespace {

using kelp_motion::NodeId;
// The commit's motion operations, tested here beside the glue that shares these lists.
namespace flights = commit::motion::flights;
namespace landing_hold = commit::motion::landing_hold;
namespace loop_clock = commit::motion::loop_clock;
namespace presence = commit::motion::presence;
namespace tracks = commit::motion::tracks;
using commit::motion::MotionTracks;
using commit::motion::TimedTexts;
using commit::FlatList;

FlatNode flat(NodeId id, std::optional<std::size_t> parent, float rate = 1.0f) {
  FlatNode v;
  v.id = id;
  v.parent = parent ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*parent)) : std::nullopt;
  v.loop_rate = rate;
  return v;
}

FlatNode cn(std::optional<std::string> key, NodeId id, kelp_motion::Color fill) {
  FlatNode v;
  v.key = std::move(key);
  v.id = id;
  paint_mut(v).background = fill;
  return v;
}

FlatNode keyed(std::string key_path, NodeId id, std::optional<std::string> key = std::nullopt) {
  FlatNode v;
  v.key_path = std::move(key_path);
  v.id = id;
  v.key = std::move(key);
  return v;
}

TEST(LoopClock, RatesMultiplyAndShiftTimedMotion) {
  kelp_motion::Scene scene;
  TimedTexts texts;
  kelp_motion::Loops loops;
  const FlatList nodes{flat(1, std::nullopt, 0.5f), flat(2, 0, 2.0f), flat(3, 1, 1.0f)};
  std::vector<float> rates;
  loop_clock::advance({nodes, scene, texts, loops}, 3, rates, false);
  EXPECT_EQ(rates, (std::vector<float>{0.5f, 1.0f, 1.0f}));
  EXPECT_EQ(scene.store.clock_rate(1), 0.5f);
  EXPECT_EQ(scene.store.clock_rate(2), 1.0f);

  std::vector<float> uniform;
  loop_clock::advance({nodes, scene, texts, loops}, 3, uniform, true);
  EXPECT_EQ(uniform, (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(scene.store.clock_rate(1), 0.5f);  // not a scene node: left alone
  EXPECT_DEATH(loop_clock::advance({nodes, scene, texts, loops}, 2, uniform, true), "end >= rates.len");
}

TEST(LoopClock, ClockChangeShiftsTextAndLoops) {
  kelp_motion::Scene scene;
  TimedTexts texts;
  kelp_motion::Loops loops;
  scene.store.set_time(10.0);
  scene.store.set_node_rate(1, 0.5f);  // the node's clock starts at 10 s and runs at half speed
  // The window's paint steps the node clocks by what the motion time moved: 5 s.
  kelp::paint::pass::advance_clocks(scene.store.node_clocks(), 5.0);
  scene.store.set_time(15.0);  // its clock now reads 12.5 s
  texts[1] = {{12.0}};
  loops.emplace(1, kelp_motion::looping::Loop::create({kelp_motion::curve::Spin{}, 1.0, 0.0}, 12.0));
  const FlatList nodes{flat(1, std::nullopt, 1.0f)};
  std::vector<float> rates;
  loop_clock::advance({nodes, scene, texts, loops}, 1, rates, false);
  EXPECT_DOUBLE_EQ(texts[1][0].start, 14.5);
  EXPECT_DOUBLE_EQ(loops.at(1).start(), 14.5);
}

// A node the last paint showed shows its ancestors; one painted all but transparent is
// unseen even when its rectangle was in view; a paint of another list answers nothing.
TEST(StillMask, MarksSpreadToAncestors) {
  const FlatList nodes{flat(1, std::nullopt), flat(2, 0), flat(3, 1), flat(4, 0)};
  const commit::apply::LastPaint paint{.valid = true, .visible = {0, 0, 1, 0}, .opacity = {1, 1, 0.001f, 1}};
  EXPECT_EQ(MotionTracks::sync(paint, nodes), (std::vector<std::uint8_t>{0, 0, 1, 1}));
  commit::apply::LastPaint stale = paint;
  stale.valid = false;
  EXPECT_TRUE(MotionTracks::sync(stale, nodes).empty());
  commit::apply::LastPaint short_paint = paint;
  short_paint.visible = {0, 1};
  EXPECT_TRUE(MotionTracks::sync(short_paint, nodes).empty());
}

TEST(WordStarts, WhiteSpaceByUnicodeProperty) {
  struct Case {
    std::string text;
    std::size_t start;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {{"one two", 0, {0, 4}},
                        {"a\u00a0b", 0, {0, 3}},
                        {"a\u200bb", 0, {0}},
                        {"  x\ty\u3000z", 0, {2, 4, 8}},
                        {"one two", 2, {2, 4}},
                        {"", 0, {}}};
  for (const Case& c : cases) {
    std::vector<std::size_t> out;
    tracks::word_starts(c.text, c.start, out);
    EXPECT_EQ(out, c.want) << c.text;
  }
  std::vector<std::size_t> out;
  EXPECT_DEATH(tracks::word_starts("\u00e9", 1, out), "is not a char boundary");
}

TEST(Flights, CollectAndOrder) {
  const FlatList nodes{flat(10, std::nullopt), flat(11, 0)};
  auto a = std::make_shared<const std::string>("a");
  auto b = std::make_shared<const std::string>("b");
  const flights::FlightMap map{{b, 1}, {a, 0}};
  auto list = flights::collect(map, nodes);
  EXPECT_EQ(a.use_count(), 3);  // shared, not copied
  const flights::OrderMap order{{"a", 2}, {"b", 1}};
  std::sort(list.begin(), list.end(), [&](const auto& x, const auto& y) { return flights::compare_keys(order, x.first, y.first); });
  EXPECT_EQ(list[0].second, 11u);
  const flights::OrderMap missing{{"a", 1}};
  EXPECT_DEATH(flights::compare_keys(missing, a, b), "no entry found for key");
  const flights::FlightMap bad{{a, 5}};
  EXPECT_DEATH(flights::collect(bad, nodes), "index out of bounds");
  const std::size_t rows[] = {1, 0};
  EXPECT_EQ(growth_rows::row_nodes(rows, nodes), (std::vector<NodeId>{11, 10}));
  const std::size_t bad_rows[] = {2};
  EXPECT_DEATH(growth_rows::row_nodes(bad_rows, nodes), "index out of bounds");
}

TEST(GroupRest, SettledGroupRestNodes) {
  kelp_motion::Store store;
  FlatList nodes{flat(1, std::nullopt), flat(2, 0), flat(3, 0)};
  nodes[0].group_rest = true;
  nodes[2].group_rest = true;
  for (NodeId id : {NodeId{1}, NodeId{2}, NodeId{3}}) {
    const auto h = store.jump1(id, el::prop_id(el::MotionProp::group_rest), kelp_motion::ValueKind::Fraction, 0.0f);
    kelp_motion::Transition tr = kelp_motion::Transition::of(kelp_motion::MotionSpec::tween(0.1f, {}));
    const float one[1] = {1.0f};
    store.animate(h.track, one, tr);
  }
  store.set_time(0.2);
  store.step();
  const props::NodeMap map{{1, 0}, {2, 1}};
  EXPECT_EQ(props::find_group_rest(store.events(), map, nodes, store), (std::vector<std::size_t>{0}));
}

struct PresenceFolds : ::testing::Test {
  kelp_motion::Scene scene;
  FlatList nodes;
  void SetUp() override {
    // container 0 with children 1 (present), 2 (leaving, drawn lower), 3 (no scene node); 4 is a grandchild.
    auto add = [&](NodeId id, std::optional<std::size_t> parent, float top, float bottom, float right) {
      FlatNode v = flat(id, parent);
      v.rect = {0, top, right, bottom};
      nodes.push_back(v);
    };
    add(100, std::nullopt, 0, 50, 100);
    add(101, 0, 0, 40, 150);
    add(102, 0, 40, 90, 300);
    add(103, 0, 0, 120, 400);
    add(104, 1, 0, 500, 500);
    kelp_motion::SceneNodeSpec s;
    for (NodeId id : {NodeId{100}, NodeId{101}, NodeId{102}, NodeId{104}}) scene.insert(id, s, false, 0);
    scene.begin_exit(102);
    s.presence.exit.opacity = 0;
  }
};

TEST_F(PresenceFolds, LeavingChildrenDoNotCount) {
  ASSERT_EQ(scene.presence_state(102).first, kelp_motion::Leaving);
  EXPECT_EQ(presence::content_bottom(nodes, 0, scene, 10.0f), 30.0f);
  EXPECT_EQ(presence::content_right(nodes, 0, scene, 0.0f), 150.0f);
  EXPECT_EQ(presence::content_bottom_measured(nodes, 0, scene, 0.0f, {{101, 70.0f}}), 70.0f);
  EXPECT_EQ(presence::content_bottom_less_pending(nodes, 0, scene, {{101, 45.0f}}), 35.0f);
  EXPECT_DOUBLE_EQ(presence::max_scroll_x(nodes, 0, scene), 50.0);
  EXPECT_TRUE(landing_hold::is_present(nodes, 0, scene, 1));
  EXPECT_FALSE(landing_hold::is_present(nodes, 0, scene, 2));
  EXPECT_FALSE(landing_hold::is_present(nodes, 0, scene, 4));
  EXPECT_FALSE(presence::hover_candidate(scene, 102));
  EXPECT_TRUE(presence::hover_candidate(scene, 103));
  EXPECT_FALSE(presence::content_bottom(nodes, 4, scene, 0).has_value());
  EXPECT_DOUBLE_EQ(presence::max_scroll_x(nodes, 4, scene), -500.0);
}

TEST(ClearColor, RootSelectionAndEncoding) {
  kelp_motion::Store store;
  const kelp_motion::Color gray{0.5f, 0.5f, 0.5f, 0.3f};
  const kelp_motion::Color dark{0.002f, 0.002f, 0.002f, 1.0f};
  struct Case {
    FlatList nodes;
    bool srgb;
    bool frameless;
    kelp_motion::Color want;
  };
  const Case cases[] = {
      {{cn("kelp-frame", 1, dark), cn(std::nullopt, 2, gray)}, false, false, {0.5f, 0.5f, 0.5f, 1}},
      {{cn("kelp-frames", 1, dark), cn(std::nullopt, 2, gray)}, false, false, {0.002f, 0.002f, 0.002f, 1}},
      {{cn(std::nullopt, 1, gray)}, true, false, {0.735357f, 0.735357f, 0.735357f, 1}},
      {{cn(std::nullopt, 1, dark)}, true, false, {0.02584f, 0.02584f, 0.02584f, 1}},
      {{cn("kelp-frame", 1, gray)}, false, false, {0, 0, 0, 1}},
      {{}, false, false, {0, 0, 0, 1}},
      {{cn(std::nullopt, 1, gray)}, false, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto got = window_clear_color({c.nodes, std::nullopt, c.frameless, c.srgb, store});
    EXPECT_NEAR(got.r, c.want.r, 1e-5f);
    EXPECT_EQ(got.a, c.want.a);
  }
  const FlatList two{cn(std::nullopt, 1, gray), cn(std::nullopt, 2, dark)};
  EXPECT_NEAR(window_clear_color({two, 1, false, false, store}).r, 0.002f, 1e-6f);
}

TEST(ClearColor, FollowsARunningFillAnimation) {
  kelp_motion::Store store;
  const FlatList nodes{cn(std::nullopt, 7, {0.5f, 0.5f, 0.5f, 1})};
  const auto h = store.jump4(7, el::prop_id(el::MotionProp::fill), kelp_motion::ValueKind::Color,
                             kelp_motion::color::lanes_linear({1, 0, 0, 1}));
  EXPECT_EQ(window_clear_color({nodes, std::nullopt, false, false, store}).r, 0.5f);  // at rest: the flat node
  kelp_motion::Transition tr = kelp_motion::Transition::of(kelp_motion::MotionSpec::tween(1.0f, {}));
  const auto blue = kelp_motion::color::lanes_linear({0, 0, 1, 1});
  store.animate(h.track, blue, tr);
  store.set_time(0.01);
  store.step();
  EXPECT_GT(window_clear_color({nodes, std::nullopt, false, false, store}).r, 0.9f);
}

TEST(SubtreeMotion, KeyPathsAndFollowers) {
  kelp_motion::Store store;
  const FlatList nodes{keyed("/list", 1), keyed("/listing", 2), keyed("/list/row", 3), keyed("/list/#3", 4)};
  commit::apply::motion::RowFollowers followers;
  commit::ScrollStates scrolls;
  std::size_t cursor = 0;
  EXPECT_FALSE(paint::subtree_in_motion(cursor, nodes, "/list", store, followers, scrolls));
  EXPECT_EQ(cursor, 4u);
  // A follower 0.0078 from its target, at 0.4 a second with a lag of 0.005, rests.
  struct Case {
    float value, velocity, level;
    bool moving;
  };
  for (const Case c : {Case{0.0078f, 0.4f, 0.005f, false}, Case{0.0079f, 0.4f, 0.005f, true},
                       Case{0.0f, 0.51f, 0.0f, true}, Case{0.0f, 0.0f, 0.011f, true}}) {
    followers[4] = {.value = c.value, .velocity = c.velocity, .target = 0, .level = c.level};
    cursor = 0;
    EXPECT_EQ(paint::subtree_in_motion(cursor, nodes, "/list", store, followers, scrolls), c.moving) << c.value;
  }
  followers.clear();
  followers[2] = {.value = 5};  // outside the subtree
  scrolls[3].moving = true;
  cursor = 0;
  EXPECT_TRUE(paint::subtree_in_motion(cursor, nodes, "/list", store, followers, scrolls));
  EXPECT_EQ(cursor, 3u);
}

TEST(PaintChecks, RetainLists) {
  kelp_motion::Scene scene;
  kelp_motion::SceneNodeSpec s;
  scene.insert(1, s, false, 0);
  scene.insert(2, s, false, 0);
  scene.begin_exit(2);
  std::vector<paint::KeyedCopy> copies{{"/a", {}, {}}, {"/b", {}, {}}, {"/c", {}, {}}};
  const FlatList current{keyed("/a", 1, "a"), keyed("/b", 2, "b"), keyed("/c", 3, "c")};
  auto matches = [](std::string_view path, const FlatNode& e) { return path == e.key_path; };
  paint::retain_keyed_copies(copies, current, scene, matches);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].key_path, "/a");
  EXPECT_EQ(copies[1].key_path, "/c");
  paint::retain_keyed_copies(copies, {}, scene, matches);
  EXPECT_TRUE(copies.empty());

  scene.store.jump2(5, kelp_motion::prop::Travel, kelp_motion::ValueKind::Ratio, {1, 1});
  std::vector<kelp_motion::scene::MovingEntry> moving{{5, {}}, {1, {}}, {2, {}}};
  paint::retain_moving_ids(moving, scene);
  ASSERT_EQ(moving.size(), 2u);
  EXPECT_EQ(moving[0].id, 5u);
  EXPECT_EQ(moving[1].id, 2u);
}

}  // namespace
}  // namespace kelp::runtime::motion
