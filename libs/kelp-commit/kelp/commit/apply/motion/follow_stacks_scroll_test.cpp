// Following stacks inside a scroll container: a shrinking row that holds the target
// of a pending scroll request, the visible limit of a row with its own spring, the
// adjustments of the container, and what a virtual stack's viewport says.
#include <gtest/gtest.h>

#include <cmath>

#include "kelp/commit/apply/motion/follow_stacks.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using runtime::scroll_requests::ScrollRequest;

constexpr NodeId kViewport = 100, kStack = 1, A = 11, B = 12, C = 13, T = 21;

// viewport "v" (300 x 100, scrolls) > stack "v/s" > rows a (20 high), b (`b` high, its
// last 10 points the target t) and, when asked, c (20 high). Every row has its own spring.
FlatList tree(float b, bool with_c = false) {
  FlatList list;
  const auto add = [&](NodeId id, std::optional<std::uint32_t> parent, std::string path, float y, float h) {
    FlatNode n;
    n.id = id;
    n.parent = parent;
    n.key_path = std::move(path);
    const float top = parent ? list[*parent].rect.y0 : 0.0f;
    n.frame = {0, y - top, 300, h};
    n.rect = {.x0 = 0, .y0 = y, .x1 = 300, .y1 = y + h};
    list.push_back(std::move(n));
  };
  add(kViewport, std::nullopt, "v", 0, 100);
  visual_mut(list[0]).scroll_kind = el::ScrollKind::Plain;
  add(kStack, 0, "v/s", 0, 100);
  visual_mut(list[1]).follow = el::FollowSpec{};
  add(A, 1, "v/s/a", 0, 20);
  add(B, 1, "v/s/b", 20, b);
  add(T, 3, "v/s/b/t", 20 + b - 10, 10);
  if (with_c) add(C, 1, "v/s/c", 20 + b, 20);
  for (FlatNode& n : list)
    if (n.parent == 1) visual_mut(n).spring_spec = kelp_motion::SpringSpec{0.3f, 0};
  return list;
}

// The last paint of `old`: every node drawn at its place, the viewport clipping its
// children to (0, 0)-(300, 100), `clipped_t` of the target shown.
LastPaint painted(const FlatList& old, float clipped_t, float shift = 0) {
  LastPaint p{.valid = true};
  for (const FlatNode& n : old) {
    p.visible.push_back(1);
    p.rects.push_back({n.rect.x0, n.rect.y0 + (n.parent ? shift : 0), n.rect.x1 - n.rect.x0, n.rect.y1 - n.rect.y0});
    p.opacity.push_back(1);
    p.scales.push_back(1);
    p.child_clips.push_back(n.id == kViewport || n.id == kStack ? Rect{0, 0, 300, 100} : Rect{-1e6f, -1e6f, 1e6f, 1e6f});
    p.ids.push_back(n.id);
    p.clipped.push_back(n.id == T ? clipped_t : n.rect.y1 - n.rect.y0);
  }
  return p;
}

struct ScrollStacks : ::testing::Test {
  FollowStacks stacks;
  RowFollowers followers;
  runtime::Tx tx;
  LandingHold hold;
  runtime::scroll_requests::PendingScroll pending;
  ScrollStates scrolls;
  runtime::virtual_list::VirtualStacks virtual_stacks;
  FlatList old;

  // Commits `next` after `old`, with `paint` describing `old`.
  void commit(FlatList next, double t, const LastPaint* paint = nullptr) {
    const ApplyPlan plan{.old_nodes = old, .new_nodes = next, .tx = tx, .mode = {}, .hold = hold};
    follow_stacks_on_commit(stacks, followers,
                            {.plan = plan,
                             .t = t,
                             .window = {300, 300},
                             .pending = &pending,
                             .scrolls = &scrolls,
                             .paint = paint,
                             .virtual_stacks = &virtual_stacks});
    old = std::move(next);
  }
  ScrollState& viewport() { return scrolls[kViewport]; }
};

ScrollRequest aimed_at(std::string inner, std::string viewport = "v") {
  return {.target = inner, .container = std::move(viewport)};
}

TEST_F(ScrollStacks, AShrinkingRowHoldsWhatThePaintShowedOfItsTarget) {
  struct Case {
    const char* name;
    std::optional<std::string> inner;  // the pending request's element
    float clipped;                     // what the last paint showed of the target
    double offset;                     // the viewport's offset before
    float hold;                        // what the row gives up at once
  };
  const std::vector<Case> cases{
      {"the target shown 12 points", "v/s/b/t", 12, 50, 12},
      {"no more than the shrink", "v/s/b/t", 35, 50, 30},
      {"the offset stops at 0", "v/s/b/t", 12, 5, 12},
      {"a target shown half a point or less", "v/s/b/t", 0.5f, 50, 0},
      {"a request aimed at another row", "v/s/a", 12, 50, 0},
      {"no request", std::nullopt, 12, 50, 0},
  };
  for (const Case& c : cases) {
    stacks.clear();
    followers.clear();
    pending = {};
    old.clear();
    commit(tree(40), 1.0);
    viewport().y.offset = c.offset;
    if (c.inner) pending.requests.push_back(aimed_at(*c.inner));
    const LastPaint paint = painted(old, c.clipped);
    commit(tree(10), 2.0, &paint);
    const runtime::scroll::ScrollFollower& f = followers.at(B);
    EXPECT_EQ(f.target, 10.0f) << c.name;
    EXPECT_EQ(f.value, 40.0f - c.hold) << c.name;
    EXPECT_EQ(viewport().y.offset, std::max(c.offset - c.hold, 0.0)) << c.name;
    EXPECT_EQ(pending.held_targets.contains(B), c.hold > 0) << c.name;
    if (c.hold == 0) continue;
    EXPECT_EQ(pending.held_targets.at(B), "v/s/b/t") << c.name;
    ASSERT_TRUE(f.ramp) << c.name;
    EXPECT_EQ(f.ramp->intercept, 40.0f) << c.name;
    EXPECT_EQ(f.ramp->slope, -1.0f) << c.name;
    // With no room left to scroll, what still folds is shown whole until it lands.
    const float remaining = f.value - f.target;
    EXPECT_EQ(f.fold_factor.has_value(), remaining > 1.0f) << c.name;
  }
}

TEST_F(ScrollStacks, FoldingTheViewportCannotAbsorbIsScaledDown) {
  commit(tree(40), 1.0);
  viewport().y.offset = 50;
  viewport().y.target = 58;  // 8 points of scrolling still to come
  pending.requests.push_back(aimed_at("v/s/b/t"));
  const LastPaint paint = painted(old, 12);
  commit(tree(10), 2.0, &paint);
  const runtime::scroll::ScrollFollower& f = followers.at(B);
  // The hold moved offset and target alike, so the room is the 8 points still to come.
  EXPECT_EQ(viewport().y.offset, 38.0);
  EXPECT_EQ(*viewport().y.target, 46.0);
  const float remaining = f.value - f.target;
  ASSERT_TRUE(f.fold_factor);
  EXPECT_FLOAT_EQ(*f.fold_factor, 1.0f - 8.0f / remaining);
}

TEST_F(ScrollStacks, ARowWithItsOwnSpringStopsAtTheEdgeOfWhatWasVisible) {
  struct Case {
    const char* name;
    float shift;  // how far below its place the last paint drew the row
    float next;   // its new extent
    bool paint;
    float shown;
    std::optional<float> pivot;
  };
  // Row b shows 40 from y 20 + shift; the viewport's clip ends at 100, so its
  // limit is 40 + (100 - (20 + shift) - 40).
  const std::vector<Case> cases{
      {"shrinking within view", 0, 10, true, 40, std::nullopt},
      {"shrinking past the limit drops to it", 60, 10, true, 20, std::nullopt},
      {"the limit below the new extent", 75, 10, true, 10, std::nullopt},
      {"growing within view", 0, 60, true, 40, std::nullopt},
      {"growing past the limit pivots there", 0, 100, true, 40, 80.0f},
      {"no paint: no limit", 60, 10, false, 40, std::nullopt},
  };
  for (const Case& c : cases) {
    stacks.clear();
    followers.clear();
    old.clear();
    commit(tree(40), 1.0);
    const LastPaint paint = painted(old, 10, c.shift);
    commit(tree(c.next), 2.0, c.paint ? &paint : nullptr);
    const runtime::scroll::ScrollFollower& f = followers.at(B);
    EXPECT_EQ(f.value, c.shown) << c.name;
    EXPECT_EQ(f.pivot, c.pivot) << c.name;
    EXPECT_EQ(f.target, c.next) << c.name;
    EXPECT_EQ(f.visible_limit, c.paint ? 40 + (100 - (20 + c.shift) - 40) : INFINITY) << c.name;
  }
}

TEST_F(ScrollStacks, AnExpandingRowKeepsTheRowAfterItInPlace) {
  struct Case {
    const char* name;
    bool pinned;   // the viewport follows its end
    bool folding;  // the row's follower carries a fold factor
    std::vector<std::string> targets;  // the viewport's requests left
    bool pins_next;
  };
  const std::vector<Case> cases{
      {"folding in a viewport that does not follow its end", false, true, {"v/s/c"}, true},
      {"following its end: requests at or above the row go", true, false, {"v/s/c"}, false},
      {"neither", false, false, {"v/s/a", "v/s/c"}, false},
  };
  for (const Case& c : cases) {
    stacks.clear();
    followers.clear();
    pending = {};
    old.clear();
    commit(tree(40, true), 1.0);
    viewport().pinned = c.pinned;
    runtime::scroll::ScrollFollower& f = followers.at(B);
    f.ramp = runtime::scroll::SpeedLine{.intercept = 50, .slope = -1};
    if (c.folding) f.fold_factor = 0.5f;
    pending.requests = {{.target = "v/s/a", .container = "v"}, {.target = "v/s/c", .container = "v"},
                        {.target = "w/x", .container = "w"}};
    const LastPaint paint = painted(old, 10);
    commit(tree(60, true), 2.0, &paint);
    std::vector<std::string> left;
    for (const ScrollRequest& q : pending.requests)
      if (q.container == "v") left.push_back(q.target);
    EXPECT_EQ(left, c.targets) << c.name;
    EXPECT_TRUE(std::ranges::any_of(pending.requests, [](const ScrollRequest& q) { return q.target == "w/x"; }))
        << c.name << ": another viewport's request stays";
    if (c.pins_next) {
      ASSERT_EQ(pending.requests.size(), 2u) << c.name;
      EXPECT_EQ(pending.requests.back().relative_top, paint.rects[5].y - paint.rects[0].y) << c.name;
      // The apply's own request keeps the row where it was drawn, without a row or a
      // sticky part.
      EXPECT_FALSE(pending.requests.back().row) << c.name;
      EXPECT_FALSE(pending.requests.back().sticky_key) << c.name;
    }
    const runtime::scroll::ScrollFollower& g = followers.at(B);
    if (!c.pinned && !c.folding) continue;
    // The row may grow by what it was drawn below the viewport's top (20) beyond
    // what its content line still brings; here that reaches past its extent.
    const float v = 40, target = 60, line = -0.5f * v + 30;  // the line the retarget left
    EXPECT_EQ(g.pivot, std::min(target, v + 20 + std::max(target - v - line, 0.0f))) << c.name;
    EXPECT_EQ(g.distance, *g.pivot - v) << c.name;
    ASSERT_TRUE(g.ramp) << c.name;
    EXPECT_FLOAT_EQ(g.ramp->slope, (target - *g.pivot - line) / (*g.pivot - v)) << c.name;
    EXPECT_FLOAT_EQ(g.ramp->intercept, line - v * g.ramp->slope) << c.name;
  }
}

TEST_F(ScrollStacks, AVirtualStacksViewportDecidesWhetherNewRowsGrowIn) {
  struct Case {
    const char* name;
    bool pinned;
    bool request;
    bool reveal_inside;
    float shown;  // the new row's shown extent after the commit
  };
  const std::vector<Case> cases{
      {"scrolled by hand", false, false, false, 20},
      {"a reveal aims inside", false, false, true, 20},
      {"a pending request in the viewport", false, true, false, 0},
      {"following its end", true, false, false, 0},
  };
  for (const Case& c : cases) {
    stacks.clear();
    followers.clear();
    pending = {};
    old.clear();
    tx.reveals.clear();
    virtual_stacks.clear();
    virtual_stacks["v/s"].list.viewport_key = "v";
    commit(tree(40), 1.0);
    viewport().pinned = c.pinned;
    if (c.request) pending.requests.push_back({.target = "v/s/a", .container = "v"});
    if (c.reveal_inside) tx.reveal("v/s/c");
    commit(tree(40, true), 2.0);
    EXPECT_EQ(followers.at(C).value, c.shown) << c.name;
    EXPECT_EQ(followers.at(C).target, 20.0f) << c.name;
  }
}

TEST_F(ScrollStacks, AVirtualStackWhoseRowsWereReplacedDropsRemovedRowsAtOnce) {
  virtual_stacks["v/s"].list.viewport_key = "v";
  commit(tree(40, true), 1.0);
  viewport().pinned = true;
  virtual_stacks["v/s"].list.keys_changed = true;
  virtual_stacks["v/s"].list.rows_survive = false;
  FlatList next = tree(40);
  commit(std::move(next), 2.0);
  EXPECT_EQ(stacks.at(kStack).rows, (std::vector<NodeId>{A, B}));
  virtual_stacks["v/s"].list.rows_survive = true;
  commit(tree(40, true), 3.0);
  followers.at(C).value = 20;  // the row came back and shows
  commit(tree(40), 4.0);
  EXPECT_EQ(stacks.at(kStack).rows, (std::vector<NodeId>{A, B, C})) << "a kept row lets removed rows fold";
}

}  // namespace
}  // namespace kelp::commit::apply::motion
