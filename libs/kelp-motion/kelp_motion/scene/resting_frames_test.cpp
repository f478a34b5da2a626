// A frame track that rests at its node's layout is let go, and the scene answers every
// read and every later change just as a scene that kept the resting track does. The
// scene that keeps it is the same scene whose track is refused the letting go: before
// each frame that finds it resting, a change of nothing (a shift by zero) waits with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <ranges>
#include <string>
#include <vector>

#include "kelp_motion/scene/scene.h"
#include "kelp_motion/store/tracks.h"

namespace kelp_motion::resting_frames {
namespace {

// A power of two: motion times add up exactly, in both scenes alike.
constexpr double kFrame = 1.0 / 64.0;
constexpr NodeId kParent = 1, kLabel = 2;
constexpr PropId kTouch = 200;  // a property no read of the scene looks at
constexpr Rect kParentRect{0, 0, 200, 100};
constexpr Rect kStart{8, 4, 40, 16};
constexpr Rect kWide{8, 4, 60, 16};

SceneNodeSpec at(Rect r, std::optional<NodeId> parent = std::nullopt) {
  SceneNodeSpec s;
  s.parent = parent;
  s.rect = r;
  return s;
}

TravelSpec springs() {
  TravelSpec t;
  t.x = Transition::of(MotionSpec::spring(0.2f, 0.0f));
  t.y = t.x;
  return t;
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Everything the scene answers about a node, bit for bit, in a list that names each part.
using Reading = std::vector<std::pair<std::string, std::uint32_t>>;

void add(Reading& r, const std::string& what, float v) { r.emplace_back(what, bits(v)); }
void add(Reading& r, const std::string& what, bool v) { r.emplace_back(what, v ? 1u : 0u); }
void add(Reading& r, const std::string& what, const std::optional<Rect>& v) {
  add(r, what + " some", v.has_value());
  if (!v) return;
  for (const float f : {v->x, v->y, v->width, v->height}) add(r, what, f);
}

void read_node(Reading& r, const Scene& scene, NodeId id) {
  const std::string n = "node " + std::to_string(id) + " ";
  const auto slot = scene.slot_of(id);
  add(r, n + "in scene", slot.has_value());
  if (!slot) return;
  const SceneNode& node = scene.node(*slot);
  add(r, n + "resolved", node.resolved.has_value());
  if (node.resolved) {
    const ResolvedNode& res = *node.resolved;
    std::array<std::uint32_t, 29> run{};
    std::memcpy(run.data(), &res.rect, sizeof(run));
    for (const std::uint32_t w : run) r.emplace_back(n + "resolved run", w);
    r.emplace_back(n + "resolved state", static_cast<std::uint32_t>(res.state));
    r.emplace_back(n + "resolved flag", res.flag);
  }
  add(r, n + "frame rect", scene.rect(id, prop::Frame));
  add(r, n + "frame goal", scene.frame_goal(id));
  add(r, n + "destination", scene.destination_rect(id));
  add(r, n + "base", scene.base_rect(id));
  add(r, n + "settled at layout", scene.frame_settled(id, node.layout));
  add(r, n + "settled at start", scene.frame_settled(id, kStart));
  add(r, n + "tracked", scene.track_of(id, prop::Frame));
  add(r, n + "running", scene.store.is_running(id, prop::Frame));
  add(r, n + "in motion", scene.store.has_motion(id));
  for (const EdgeValue& e : scene.world_rect(*slot)) {
    add(r, n + "world", e.value);
    add(r, n + "world speed", e.velocity);
  }
  const Origin o = scene.visual_origin(*slot);
  for (const float f : {o.x, o.vx, o.y, o.vy}) add(r, n + "origin", f);
  const NodeGoal& g = scene.goal_of(*slot);
  for (const float f : {g.pos[0], g.pos[1], g.size[0], g.size[1]}) add(r, n + "goal", f);
  r.emplace_back(n + "moved", g.moved);
}

// `refused`: the scene is the one that keeps the track, and its last frame listed the
// change of nothing that waited with it, which the other scene has not.
Reading reading(const Scene& scene, const FrameOutput& out, bool listed, bool refused) {
  Reading r;
  read_node(r, scene, kParent);
  read_node(r, scene, kLabel);
  for (const MotionEvent& e : out.events) {
    r.emplace_back("event", e.kind | e.prop << 8 | static_cast<std::uint32_t>(e.node) << 24);
  }
  for (const ResolvedNode& c : out.changed) r.emplace_back("changed", static_cast<std::uint32_t>(c.id));
  add(r, "animating", out.animating);
  const auto [count, error] = scene.position_error();
  r.emplace_back("position count", static_cast<std::uint32_t>(count));
  add(r, "position error", error);
  // The tracks the last frame listed, read after a frame only: a listing tells whether
  // each track runs now. The change of nothing was the last to wait, and the track did
  // not run: its listing is the label's last resting frame listing.
  if (!listed) return r;
  std::vector<tracks::Listing> list = tracks::list(scene.store, nullptr);
  if (refused) {
    const auto last = std::ranges::find(std::ranges::reverse_view(list), tracks::Listing{"node:2", "frame", false});
    if (last != std::ranges::reverse_view(list).end()) list.erase(std::next(last).base());
  }
  for (const tracks::Listing& l : list)
    r.emplace_back("listed " + l.node + " " + std::string(l.prop), l.running ? 1u : 0u);
  return r;
}

// The first part in which two readings differ; empty when none does.
std::string first_difference(const Reading& a, const Reading& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      return a[i].first + ": " + std::to_string(a[i].second) + " against " + b[i].first + ": " +
             std::to_string(b[i].second);
    }
  }
  return a.size() == b.size()
             ? ""
             : "readings of " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " parts";
}

struct Side {
  Scene scene;
  FrameOutput out;
  bool keeps;  // refuses to let the frame track go
  int frames = 0;
  bool refused = false;  // a change of nothing waited with the track in the last frame
  void frame() {
    refused = false;
    if (keeps) {
      const auto t = scene.store.find(kLabel, prop::Frame);
      refused = t && !scene.store.track_running(*t);
      if (refused) scene.store.shift(*t, std::array{0.0f, 0.0f, 0.0f, 0.0f});
    }
    // Both scenes resolve the label each frame, as the kept one's listed change has it do.
    scene.store.jump1(kLabel, kTouch, ValueKind::Fraction, static_cast<float>(++frames));
    scene.store.set_time(scene.store.time() + kFrame);
    out = scene.frame();
  }
  Reading reading(bool listed) const { return kelp_motion::resting_frames::reading(scene, out, listed, refused); }
};

// The label widened under a spring and came to rest: in the scene that lets go, its
// frame track is gone; in the other it still rests there.
void settle_wide(Side& s, bool trailing) {
  s.scene.insert(kParent, at(kParentRect), false, 0);
  s.scene.insert(kLabel, at(kStart, kParent), false, 0);
  s.scene.set_trailing(kLabel, trailing);
  s.frame();
  s.scene.place_with(kLabel, kWide, springs(), {0, 0, 0, 0});
  for (int k = 0; k < 200 && s.scene.store.is_running(kLabel, prop::Frame); ++k) s.frame();
  ASSERT_FALSE(s.scene.store.is_running(kLabel, prop::Frame));
  s.frame();
}

TEST(RestingFrames, ALetGoTrackReadsAndMovesAsTheResting) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool trailing = false;
  };
  const std::vector<Case> cases{
      {"nothing", [](Scene&) {}},
      {"a spring to a new place",
       [](Scene& s) {
         s.place_with(kLabel, {20, 10, 80, 16}, springs(), {0, 0, 0, 0});
       }},
      {"a spring to where it rests",
       [](Scene& s) {
         s.place_with(kLabel, kWide, springs(), {0, 0, 0, 0});
       }},
      {"an instant spec",
       [](Scene& s) {
         s.place_with(kLabel, {8, 30, 60, 16}, TravelSpec::instant(), {0, 0, 0, 0});
       }},
      {"a jump",
       [](Scene& s) {
         s.place(kLabel, {30, 4, 60, 16});
       }},
      {"a jump to where it rests", [](Scene& s) { s.place(kLabel, kWide); }},
      {"a travel",
       [](Scene& s) {
         TravelSpec t = springs();
         t.travel = 1;
         s.place_with(kLabel, {50, 40, 60, 16}, t, {0, 0, 0, 0});
       }},
      {"a travel from elsewhere",
       [](Scene& s) {
         s.travel_from(kLabel, {100, 80, 10, 10}, springs());
       }},
      {"the parent moves",
       [](Scene& s) {
         s.place(kParent, {30, 10, 200, 100});
       }},
      {"the parent springs",
       [](Scene& s) {
         s.place_with(kParent, {30, 10, 200, 100}, springs(), {0, 0, 0, 0});
       }},
      {"the parent widens over a trailing label",
       [](Scene& s) {
         s.place_with(kParent, {0, 0, 260, 100}, springs(), {0, 0, 0, 0});
       },
       true},
      {"a frame write of its own",
       [](Scene& s) {
         s.set_rect(kLabel, prop::Frame, ValueKind::Point, {8, 4, 70, 16});
       }},
      {"a frame spring of its own",
       [](Scene& s) {
         s.spring_rect(kLabel, prop::Frame, ValueKind::Point, {8, 4, 70, 16}, 0.2f, 0.0f);
       }},
      {"the track released", [](Scene& s) { s.release(kLabel, prop::Frame); }},
      {"a slower clock, then a spring",
       [](Scene& s) {
         s.store.set_node_rate(kLabel, 0.5f);
         s.place_with(kLabel, {20, 10, 80, 16}, springs(), {0, 0, 0, 0});
       }},
      {"it leaves and comes back",
       [](Scene& s) {
         s.begin_exit(kLabel);
         s.insert(kLabel, at({12, 4, 60, 16}, kParent), true, 0);
       }},
      {"it leaves", [](Scene& s) { s.begin_exit(kLabel); }},
  };
  for (const Case& c : cases) {
    Side let_go{.keeps = false};
    Side kept{.keeps = true};
    settle_wide(let_go, c.trailing);
    settle_wide(kept, c.trailing);
    ASSERT_TRUE(let_go.scene.frame_let_go(kLabel)) << c.what;
    ASSERT_FALSE(let_go.scene.store.find(kLabel, prop::Frame).has_value()) << c.what;
    ASSERT_TRUE(kept.scene.store.find(kLabel, prop::Frame).has_value()) << c.what;
    EXPECT_EQ(first_difference(let_go.reading(true), kept.reading(true)), "") << c.what;
    c.change(let_go.scene);
    c.change(kept.scene);
    EXPECT_EQ(first_difference(let_go.reading(false), kept.reading(false)), "") << c.what;
    for (int k = 0; k < 40; ++k) {
      let_go.frame();
      kept.frame();
      ASSERT_EQ(first_difference(let_go.reading(true), kept.reading(true)), "") << c.what << ", frame " << k;
    }
  }
}

// The frame that lists the track coming to rest still lists it; the next lets it go and
// lists nothing of it, as a frame lists nothing of a resting track.
TEST(RestingFrames, TheSettlingFrameListsTheTrackAndTheNextLetsItGo) {
  Scene scene;
  scene.insert(kLabel, at(kStart), false, 0);
  scene.place_with(kLabel, kWide, springs(), {0, 0, 0, 0});
  const auto listed = [&] { return tracks::list(scene.store, nullptr); };
  std::vector<tracks::Listing> last;
  for (int k = 0; k < 200 && scene.store.is_running(kLabel, prop::Frame); ++k) {
    scene.store.set_time(scene.store.time() + kFrame);
    scene.frame();
    last = listed();
  }
  ASSERT_FALSE(scene.store.is_running(kLabel, prop::Frame));
  EXPECT_EQ(last, (std::vector<tracks::Listing>{{"node:2", "frame", false}}));
  EXPECT_TRUE(scene.store.has_tracks(kLabel));
  scene.store.set_time(scene.store.time() + kFrame);
  scene.frame();
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(scene.store.has_tracks(kLabel));
  EXPECT_TRUE(scene.frame_let_go(kLabel));
}

// A track is let go only where each read of the layout gives what the track gives bit
// for bit, and never while it runs, travels or waits with a change; a jump's track too.
TEST(RestingFrames, OnlyATrackThatRestsExactlyAtTheLayoutIsLetGo) {
  // A width that the edges do not give back: (x + w) - x differs from w.
  const Rect inexact{10.1f, 4, 0.3f, 16};
  ASSERT_NE(bits((inexact.x + inexact.width) - inexact.x), bits(inexact.width));
  struct Case {
    const char* what;
    Rect to;
    std::function<void(Scene&)> before_frame;
    bool let_go;
  };
  const std::vector<Case> cases{
      {"exact edges", kWide, [](Scene&) {}, true},
      {"edges that do not give the width back", inexact, [](Scene&) {}, false},
      {"a negative zero edge", {-0.0f, 4, 60, 16}, [](Scene&) {}, false},
      {"a change waits", kWide,
       [](Scene& s) {
         s.store.shift(*s.store.find(kLabel, prop::Frame), std::array{0.0f, 0.0f, 0.0f, 0.0f});
       },
       false},
      {"moving again", kWide,
       [](Scene& s) {
         s.place_with(kLabel, kStart, springs(), {0, 0, 0, 0});
       },
       false},
      {"travelling", kWide,
       [](Scene& s) {
         TravelSpec t = springs();
         t.travel = 1;
         s.place_with(kLabel, kStart, t, {0, 0, 0, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.insert(kLabel, at(kStart), false, 0);
    scene.place_with(kLabel, c.to, springs(), {0, 0, 0, 0});
    for (int k = 0; k < 200 && scene.store.is_running(kLabel, prop::Frame); ++k) {
      scene.store.set_time(scene.store.time() + kFrame);
      scene.frame();
    }
    c.before_frame(scene);
    scene.store.set_time(scene.store.time() + kFrame);
    scene.frame();
    EXPECT_EQ(scene.frame_let_go(kLabel), c.let_go) << c.what;
    EXPECT_EQ(scene.store.find(kLabel, prop::Frame).has_value(), !c.let_go) << c.what;
  }
  // A jump leaves a resting track at once: the frame after the one that lists it lets it go.
  Scene scene;
  scene.insert(kLabel, at(kStart), false, 0);
  scene.place(kLabel, kWide);
  scene.frame();
  EXPECT_FALSE(scene.frame_let_go(kLabel));
  scene.frame();
  EXPECT_TRUE(scene.frame_let_go(kLabel));
}

}  // namespace
}  // namespace kelp_motion::resting_frames
