/*
 * Checks the desktop's window manager against fake windows that append the calls they receive to
 * one shared log, so a test can compare both which calls were made and their order across windows.
 * StackedDesk builds the fakes, hands their ownership to the manager and keeps raw pointers for
 * changing flags later. Pointer events go through route, which resolves a point, classes the event
 * and passes both on, while file drags, activation and settling are called on the manager
 * directly. Tests call take() between steps, since it empties the log and leaves the next
 * comparison with the later calls alone.
 */
#include "kelp/tooling/desktop/window_manager.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelp::desktop {
namespace {

namespace kind = tooling::script::kind;
using tooling::script::ScriptEvent;

// A window that notes every call the manager makes of it.
struct Calls {
  std::vector<std::string> log;
};

// Plain queries leave no trace in the log, so tests don't depend on how often the manager reads a
// frame or a flag. The state is public, and a test can change it after the manager has been built.
class NotedWindow final : public DesktopWindow {
 public:
  NotedWindow(std::string key, Frame frame, Calls& calls) : key_(std::move(key)), frame_(frame), calls_(calls) {}
  std::string_view key() const override { return key_; }
  Frame frame() const override { return frame_; }
  bool visible() const override { return visible_; }
  bool input_passes_through() const override { return passes_; }
  bool on_top() const override { return on_top_; }
  void set_focused(bool f) override { calls_.log.push_back(key_ + (f ? " focused" : " unfocused")); }
  // Logs only when it has something to ask, so settling quiet windows adds no lines. The flag is
  // not cleared here, so a window that asks once goes on asking in later passes.
  RaiseFocus take_requests(const displays::DisplayLayout&, double) override {
    if (!asks_focus_) return {};
    calls_.log.push_back(key_ + " asks");
    return {.raise = true, .focus = true};
  }
  bool wants_another_pass() const override { return asks_focus_; }
  // The event is logged by its index among the script kinds, so the 8, 9, 10 and 18 in the
  // expected strings (move, press, release, file drag) depend on the order of those kinds. The
  // point is in window points, cut to whole numbers.
  std::optional<std::string> deliver_event(const ScriptEvent& e, el::Point at) override {
    calls_.log.push_back(key_ + " event " + std::to_string(e.kind.index()) + " at " + std::to_string(int(at.x)) + "," +
                         std::to_string(int(at.y)));
    return std::nullopt;
  }
  void pointer_left() override { calls_.log.push_back(key_ + " left"); }
  std::optional<el::Point> pointer_position() const override { return pointer_; }
  std::optional<el::Point> element_point(std::string_view key) const override {
    return key == element_ ? std::optional(el::Point{5, 6}) : std::nullopt;
  }

  std::string key_;
  Frame frame_;
  // Refers to the log owned by StackedDesk, which has to outlive the window.
  Calls& calls_;
  bool visible_ = true, passes_ = false, on_top_ = false, asks_focus_ = false;
  std::optional<el::Point> pointer_;
  std::string element_;
};

// The order of members matters: desk is destroyed before calls, which its windows refer to. For
// the same reason a StackedDesk has to stay where it was built.
struct StackedDesk {
  Calls calls;
  std::vector<NotedWindow*> w;
  std::optional<DesktopWindows> desk;

  // Windows a, b, c in creation order; `tune` sets their flags before the
  // manager sees them.
  explicit StackedDesk(const std::vector<Frame>& frames, const std::function<void(std::vector<NotedWindow*>&)>& tune = {}) {
    std::vector<std::unique_ptr<DesktopWindow>> owned;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      auto win = std::make_unique<NotedWindow>(std::string(1, char('a' + i)), frames[i], calls);
      // Taken before the move below, which leaves win null. The pointer stays good while the
      // manager owns the window.
      w.push_back(win.get());
      owned.push_back(std::move(win));
    }
    // Has to come before the manager is built, because its start stack and key window depend on
    // these flags.
    if (tune) tune(w);
    // With the output's origin at (0, 0), output points equal desktop points, and whole-numbered
    // frame origins already lie on device pixels at scale 2. Expected points are thus plain
    // differences from a frame's origin.
    desk.emplace(std::move(owned), el::Point{0, 0}, 2.0f);
    // Drops whatever was logged during construction, so the tests see only the calls they cause.
    calls.log.clear();
  }
  std::vector<std::string> take() { return std::exchange(calls.log, {}); }
};

ScriptEvent at(tooling::script::ScriptKind k, float x, float y) {
  return {.target = tooling::script::PointTarget{x, y}, .kind = std::move(k)};
}

// The event must have a pointer class, as the result is dereferenced directly. A failed ASSERT
// returns from this helper only; the calling test carries on.
void route(DesktopWindows& d, const ScriptEvent& e) {
  const std::optional<el::Point> p = d.resolve_point(e);
  ASSERT_TRUE(p);
  ASSERT_FALSE(d.route_pointer(e, *pointer_class(e), *p));
}

// The windows share the square from (50, 50) to (100, 100), where the stacking decides the hit. b
// is created last, so it starts on top as the key window.
const std::vector<Frame> kOverlapping = {{.x = 0, .y = 0, .width = 100, .height = 100},
                                         {.x = 50, .y = 50, .width = 100, .height = 100}};

TEST(DesktopWindows, StartStackAndKeyWindowFollowTheStackingRule) {
  const struct {
    const char* name;
    std::function<void(std::vector<NotedWindow*>&)> tune;
    std::vector<std::size_t> stack;
    std::optional<std::size_t> key;
  } cases[] = {
      {"creation order", {}, {0, 1, 2}, 2},
      {"a on top", [](auto& w) { w[0]->on_top_ = true; }, {1, 2, 0}, 0},
      {"top passes input through", [](auto& w) { w[2]->passes_ = true; }, {0, 1, 2}, 1},
      {"top hidden", [](auto& w) { w[2]->visible_ = false; }, {0, 1, 2}, 1},
      {"none takes input", [](auto& w) { for (auto* x : w) x->visible_ = false; }, {0, 1, 2}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Empty frames are enough, since neither the stack nor the key window depends on size here.
    // With a on top, b and c keep their creation order below it: {1, 2, 0}.
    StackedDesk d({{}, {}, {}}, c.tune);
    EXPECT_EQ(d.desk->stack(), c.stack) << c.name;
    EXPECT_EQ(d.desk->key(), c.key) << c.name;
  }
}

// (100, 100) lies on a's right and bottom edges, which are outside a, yet inside b. (150, 100) is
// on b's right edge, 50 + 100, and hits nothing.
TEST(DesktopWindows, WindowAtTakesLeftAndTopEdgesOnlyAndSkipsPassThroughWindows) {
  const struct {
    el::Point p;
    bool b_passes;
    std::optional<std::size_t> hit;
  } cases[] = {
      {{50, 50}, false, 1},   {{49.9f, 49.9f}, false, 0}, {{100, 100}, false, 1}, {{150, 100}, false, std::nullopt},
      {{100, 150}, false, std::nullopt}, {{0, 0}, false, 0}, {{75, 75}, true, 0}, {{120, 120}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    StackedDesk d(kOverlapping, [&](auto& w) { w[1]->passes_ = c.b_passes; });
    EXPECT_EQ(d.desk->window_at(c.p), c.hit) << c.p.x << "," << c.p.y << " passes " << c.b_passes;
  }
}

TEST(DesktopWindows, APressLeavesTheHoveredWindowMovesTheFocusRaisesAndDelivers) {
  StackedDesk d(kOverlapping);
  route(*d.desk, at(kind::PointerMove{}, 120, 120));
  EXPECT_EQ(d.take(), (std::vector<std::string>{"b event 8 at 70,70"}));
  // Only a covers (10, 10). The expected log fixes the order: b hears that the pointer left, then
  // the focus moves, and the press is delivered last.
  route(*d.desk, at(kind::PrimaryPress{}, 10, 10));
  EXPECT_EQ(d.take(), (std::vector<std::string>{"b left", "b unfocused", "a focused", "a event 9 at 10,10"}));
  EXPECT_EQ(d.desk->stack(), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(d.desk->key(), 0u);
  // The raised window now takes the overlap.
  EXPECT_EQ(d.desk->window_at({75, 75}), 0u);
}

TEST(DesktopWindows, OnTopWindowsStayAboveAPressedWindow) {
  // a is moved to x = 40, clear of the press at (5, 5), which hits b. The stack goes from {1, 2,
  // 0} to {2, 1, 0}: b rises above c but stays under a.
  StackedDesk d({{}, {.width = 10, .height = 10}, {.x = 20, .width = 10, .height = 10}},
         [](auto& w) { w[0]->on_top_ = true; w[0]->visible_ = true; w[0]->frame_ = {.x = 40, .width = 5, .height = 5}; });
  route(*d.desk, at(kind::PrimaryPress{}, 5, 5));
  EXPECT_EQ(d.desk->stack(), (std::vector<std::size_t>{2, 1, 0}));
  EXPECT_EQ(d.desk->key(), 1u);
}

TEST(DesktopWindows, ADragIsCapturedByThePressedWindow) {
  StackedDesk d(kOverlapping);
  route(*d.desk, at(kind::PrimaryPress{}, 10, 10));
  d.take();
  // (140, 140) lies in b alone, but a still gets the event, in its own coordinates and beyond its
  // 100 points. The hover moves to b only with the first move after the release.
  route(*d.desk, at(kind::PointerMove{}, 140, 140));
  route(*d.desk, at(kind::PrimaryRelease{}, 140, 140));
  EXPECT_EQ(d.take(), (std::vector<std::string>{"a event 8 at 140,140", "a event 10 at 140,140"}));
  EXPECT_EQ(d.desk->hovered(), 0u);
  EXPECT_FALSE(d.desk->pressed_in());
  route(*d.desk, at(kind::PointerMove{}, 140, 140));
  EXPECT_EQ(d.take(), (std::vector<std::string>{"a left", "b event 8 at 90,90"}));
}

TEST(DesktopWindows, APressOnTheBareDesktopTakesTheFocusUntilTheNextPressOnAWindow) {
  StackedDesk d(kOverlapping);
  route(*d.desk, at(kind::PrimaryPress{}, 500, 500));
  EXPECT_EQ(d.take(), (std::vector<std::string>{"b unfocused"}));
  EXPECT_FALSE(d.desk->active());
  // The key window is remembered while the desktop is inactive, so b gets the focus back below
  // although the key window never changed.
  EXPECT_EQ(d.desk->key(), 1u);
  EXPECT_FALSE(*d.desk->snapshot(1).as_object()->at("focused").as_bool());
  route(*d.desk, at(kind::PrimaryPress{}, 120, 120));
  EXPECT_EQ(d.take(), (std::vector<std::string>{"b focused", "b event 9 at 70,70"}));
  EXPECT_TRUE(d.desk->active());
}

TEST(DesktopWindows, FocusEventsSwitchTheDesktopOnlyWhenItChanges) {
  StackedDesk d(kOverlapping);
  const struct {
    bool flag;
    std::vector<std::string> calls;
  } steps[] = {{true, {}}, {false, {"b unfocused"}}, {false, {}}, {true, {"b focused"}}};
  for (const auto& s : steps) {
    d.desk->set_active(s.flag);
    EXPECT_EQ(d.take(), s.calls) << s.flag;
    EXPECT_EQ(d.desk->active(), s.flag);
  }
}

TEST(DesktopWindows, RaiseAndFocusLeaveHiddenWindowsAlone) {
  StackedDesk d(kOverlapping);
  // Hidden only after the start, when a was an ordinary window at the bottom. Had the raise
  // worked, the stack would be {1, 0}.
  d.w[0]->visible_ = false;
  d.desk->raise_and_focus(0, {.raise = true, .focus = true});
  EXPECT_EQ(d.desk->stack(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(d.desk->key(), 1u);
  EXPECT_TRUE(d.take().empty());
}

TEST(DesktopWindows, SettlingEndsAfterEightPassesWhenWindowsKeepAskingForFocus) {
  // Both windows ask in each pass, so the focus keeps changing hands and a can gain it eight
  // times, once a pass. Without the limit this would never settle.
  StackedDesk d(kOverlapping, [](auto& w) { w[0]->asks_focus_ = w[1]->asks_focus_ = true; });
  testing::internal::CaptureStderr();
  d.desk->settle({}, 1.25);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "kelp: windows still made requests of each other after 8 passes at t = 1.250; the rest wait a frame\n");
  const std::vector<std::string> calls = d.take();
  EXPECT_EQ(std::ranges::count(calls, std::string("a asks")), 8);
  EXPECT_EQ(std::ranges::count(calls, std::string("a focused")), 8);
}

TEST(DesktopWindows, SettlingFindsANewKeyWindowWhenTheOldOneIsHidden) {
  StackedDesk d(kOverlapping);
  // No window asks for anything here; the settling itself notices that the key window can no
  // longer hold the focus.
  d.w[1]->visible_ = false;
  d.desk->settle({}, 0);
  EXPECT_EQ(d.take(), (std::vector<std::string>{"b unfocused", "a focused"}));
  EXPECT_EQ(d.desk->key(), 0u);
}

TEST(DesktopWindows, PointsResolveFromElementsPressesAndTheHoveredPointer) {
  // b has a pointer position from the start, yet the untargeted scroll in the table resolves to
  // the zero point, because no window is hovered yet.
  StackedDesk d(kOverlapping, [](auto& w) { w[0]->element_ = "only-a"; w[1]->pointer_ = el::Point{3, 4}; });
  const struct {
    ScriptEvent event;
    std::optional<el::Point> p;
  } cases[] = {
      {{.target = tooling::script::KeyTarget{"only-a"}, .kind = kind::PrimaryPress{}}, el::Point{5, 6}},
      {{.target = tooling::script::KeyTarget{"nowhere"}, .kind = kind::PrimaryPress{}}, std::nullopt},
      {{.target = tooling::script::NoTarget{}, .kind = kind::Scroll{.dy = 1}}, el::Point{}},
  };
  for (const auto& c : cases) EXPECT_EQ(d.desk->resolve_point(c.event), c.p);
  route(*d.desk, at(kind::PrimaryPress{}, 120, 130));
  // An untargeted move counts from the last press: (120, 130) plus (2, 1). An untargeted scroll
  // uses the hovered window's pointer instead, b's origin (50, 50) plus (3, 4), and its dy does
  // not shift the point.
  EXPECT_EQ(d.desk->resolve_point({.target = tooling::script::NoTarget{.dx = 2, .dy = 1}, .kind = kind::PointerMove{}}),
            (el::Point{122, 131}));
  EXPECT_EQ(d.desk->resolve_point({.target = tooling::script::NoTarget{}, .kind = kind::Scroll{.dy = 1}}),
            (el::Point{53, 54}));
}

TEST(DesktopWindows, AFileDragLeavesTheWindowItMovesFrom) {
  StackedDesk d(kOverlapping);
  const auto drag = [&](tooling::script::DragPhase phase, float x, float y) {
    return at(kind::FileDrag{.phase = phase, .paths = {"/tmp/a.wav"}}, x, y);
  };
  EXPECT_FALSE(d.desk->route_file_drag(drag(tooling::script::DragPhase::over, 10, 10), {10, 10}));
  EXPECT_FALSE(d.desk->route_file_drag(drag(tooling::script::DragPhase::over, 140, 140), {140, 140}));
  EXPECT_FALSE(d.desk->route_file_drag(drag(tooling::script::DragPhase::drop, 140, 140), {140, 140}));
  // Moving from a to b sends a an extra file-drag event at (0, 0) before b gets its own. The log
  // shows the kind but not the phase, so b's over and drop look alike. Unlike a press, the drop
  // does not raise its window.
  EXPECT_EQ(d.take(), (std::vector<std::string>{"a event 18 at 10,10", "a event 18 at 0,0", "b event 18 at 90,90",
                                                "b event 18 at 90,90"}));
  EXPECT_EQ(d.desk->stack(), (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace kelp::desktop
