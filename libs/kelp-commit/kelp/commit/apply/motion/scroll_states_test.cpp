// Scroll states on commit: created for every viewport, reset as the commit
// and the window ask.
#include "kelp/commit/apply/motion/scroll_states.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

// The ids differ from the list positions 1 and 2, so a mix-up of id and index cannot pass
// unnoticed.
constexpr NodeId kPlain = 5, kSticky = 6;
constexpr std::array<float, 2> kWindow{400, 300};

// The root has no visual record and must get no state. Its two children sit at indexes 1 and 2,
// which is how the secret marks and the holdings address them.
FlatList viewports() {
  FlatList list(3);
  list[0].id = 1;
  list[1].id = kPlain;
  list[1].parent = 0;
  visual_mut(list[1]).scroll_kind = el::ScrollKind::Plain;
  list[2].id = kSticky;
  list[2].parent = 0;
  visual_mut(list[2]).scroll_kind = el::ScrollKind::StickToEnd;
  return list;
}

// A state scrolled away from its start with a running motion.
ScrollState moving() {
  ScrollState s;
  s.y.offset = 120;
  s.y.target = 200;
  s.y.velocity = 30;
  s.animating = true;
  return s;
}

// What the cases compare: the vertical axis alone, with its three signs of motion folded into one
// flag.
struct Seen {
  double offset;
  bool moving;
  bool pinned;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.offset << ", " << s.moving << ", " << s.pinned << "}";
}
// One leftover of velocity, target or the animating flag counts as moving, so a stop has to clear
// all three.
Seen seen(const ScrollState& s) {
  return {s.y.offset, s.y.velocity.has_value() || s.y.target.has_value() || s.animating, s.pinned};
}

TEST(ScrollStates, EveryViewportHasItsStateAndResetsAsTheCommitAsks) {
  struct Case {
    const char* name;
    std::function<void(runtime::Tx&, std::vector<std::uint8_t>&, std::array<float, 2>&)> set;
    Seen plain, sticky;
  };
  const auto none = [](runtime::Tx&, std::vector<std::uint8_t>&, std::array<float, 2>&) {};
  const std::vector<Case> cases{
      {"nothing asked", none, {120, true, false}, {120, true, false}},
      {"an instant commit stops the motion, keeps the offset",
       [](runtime::Tx& tx, auto&, auto&) { tx.instant(); }, {120, false, false}, {120, false, false}},
      {"a reset also makes a sticky viewport follow its end",
       [](runtime::Tx& tx, auto&, auto&) { tx.reset = true; }, {120, false, false}, {120, false, true}},
      {"a resized window stops the motion", [](runtime::Tx&, auto&, std::array<float, 2>& w) { w[0] = 500; },
       {120, false, false}, {120, false, false}},
      {"a secret hidden again inside the plain viewport scrolls it back",
       [](runtime::Tx&, std::vector<std::uint8_t>& marks, auto&) { marks = {0, 1, 0}; }, {0, false, false},
       {120, true, false}},
  };
  // Every node read (no holdings), and only those the holdings mark with a visual
  // record, noted over the whole list or over its first two nodes.
  for (const Case& c : cases)
    for (const std::size_t noted : {std::size_t{0}, std::size_t{3}, std::size_t{2}}) {
      // Both states exist before the commit, so the sticky one starts unpinned; a viewport gets
      // its pin at creation or by a reset, which is why only the reset case expects true.
      ScrollStates states{{kPlain, moving()}, {kSticky, moving()}};
      // Without these entries the remembered size would be {0, 0}, which differs from the window
      // and would stop the motion in every case.
      ScrollWindowSizes sizes{{kPlain, kWindow}, {kSticky, kWindow}};
      runtime::Tx tx;
      std::vector<std::uint8_t> marks;
      std::array<float, 2> window = kWindow;
      c.set(tx, marks, window);
      FlatList nodes = viewports();
      std::vector<std::uint8_t> holdings;
      // With two nodes noted, the sticky viewport at index 2 lies past the end of the holdings,
      // yet the same results are expected of it.
      note_holdings(std::span<const FlatNode>(nodes).first(noted), holdings);
      const LandingHold hold;
      const ApplyPlan plan{.old_nodes = nodes,
                           .new_nodes = nodes,
                           .tx = tx,
                           .mode = {},
                           .secret_marks = marks,
                           .hold = hold,
                           .holdings = holdings};
      scroll_states_on_commit(states, sizes, plan, window);
      EXPECT_EQ(seen(states.at(kPlain)), c.plain) << c.name << ", " << noted << " noted";
      EXPECT_EQ(seen(states.at(kSticky)), c.sticky) << c.name << ", " << noted << " noted";
      // The new size has to be remembered: after the resize from 400 to 500, a stale 400 would
      // stop the motion again at each later commit.
      EXPECT_EQ(sizes.at(kPlain), window) << c.name << ", " << noted << " noted";
    }
}

TEST(ScrollStates, TheFirstCommitCreatesThemAtTheStartAndAStickyOneFollowsItsEnd) {
  ScrollStates states;
  ScrollWindowSizes sizes;
  runtime::Tx tx;
  FlatList nodes = viewports();
  const LandingHold hold;
  // No secret marks and no holdings are given: the pass must accept a marks list shorter than the
  // node list.
  const ApplyPlan plan{.old_nodes = nodes, .new_nodes = nodes, .tx = tx, .mode = {}, .hold = hold};
  scroll_states_on_commit(states, sizes, plan, kWindow);
  // Three nodes but two viewports: the root gets no state.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(seen(states.at(kPlain)), (Seen{0, false, false}));
  EXPECT_EQ(seen(states.at(kSticky)), (Seen{0, false, true}));
  EXPECT_EQ(sizes.at(kPlain), kWindow);
}

}  // namespace
}  // namespace kelp::commit::apply::motion
