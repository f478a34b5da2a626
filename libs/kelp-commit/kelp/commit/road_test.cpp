/*
 * Tests the road choice in two layers. The pure decision runs on hand-built `RoadFacts`, changed
 * one step at a time from a window where a remount is allowed. The scans that supply some of those
 * facts run on small stack maps and node lists. A sweep over all combinations of the facts then
 * holds `node_facts_matter` to `choose_road`, so a condition added to one and not the other can
 * show up here.
 */
#include "kelp/commit/road.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"

namespace kelp::commit {
namespace {

// The baseline leads to a remount. Facts not named here keep their defaults, so no relayout is
// asked, nothing was reset and no stacks are nested; a case that changes one fact therefore shows
// the effect of that fact alone.
RoadFacts open_window() {
  return {.partial_ok = true,
          .scale_unchanged = true,
          .environment_unchanged = true,
          .store_matches = true,
          .nodes_relayout_ok = true,
          .nodes_remount_ok = true,
          .list_empty = false,
          .has_stacks = true,
          .stacks_qualify = true};
}

TEST(DriverRoad, TheCheapestRoadWhoseConditionsHold) {
  struct Case {
    const char* name;
    void (*change)(RoadFacts&);
    Road want;
  };
  // A relayout is decided before the stacks are looked at, so its case reaches `Relayout` although
  // the baseline also qualifies for a remount. When a relayout is asked but not allowed, the
  // result is `Full`; it does not fall back to `Remount`.
  const std::vector<Case> cases{
      {"a scrolled virtual list", [](RoadFacts&) {}, Road::Remount},
      {"a relayout", [](RoadFacts& f) { f.relayout_asked = true; }, Road::Relayout},
      {"a relayout under a box limited beside its anchor",
       [](RoadFacts& f) { f.relayout_asked = true, f.nodes_relayout_ok = false; }, Road::Full},
      {"first commit, or the window's builders read otherwise",
       [](RoadFacts& f) { f.environment_unchanged = false; }, Road::Full},
      {"scale changed", [](RoadFacts& f) { f.scale_unchanged = false; }, Road::Full},
      {"state changed", [](RoadFacts& f) { f.partial_ok = false; }, Road::Full},
      {"answers changed", [](RoadFacts& f) { f.answers_changed = true; }, Road::Full},
      {"tx reset", [](RoadFacts& f) { f.tx_reset = true; }, Road::Full},
      {"playground", [](RoadFacts& f) { f.playground = true; }, Road::Full},
      {"no stacks", [](RoadFacts& f) { f.has_stacks = false; }, Road::Full},
      {"row count changed", [](RoadFacts& f) { f.stacks_qualify = false; }, Road::Full},
      {"nested stacks", [](RoadFacts& f) { f.stacks_nested = true; }, Road::Full},
      {"live text", [](RoadFacts& f) { f.nodes_remount_ok = false; }, Road::Full},
      {"store out of step", [](RoadFacts& f) { f.store_matches = false; }, Road::Full},
  };
  for (const Case& c : cases) {
    RoadFacts f = open_window();
    c.change(f);
    EXPECT_EQ(choose_road(f), c.want) << c.name;
  }
}

TEST(DriverRoad, OnlyAStackInsideAnotherCountsAsNested) {
  auto stacks_at = [](std::initializer_list<const char*> paths) {
    runtime::virtual_list::VirtualStacks s;
    // Default states are enough, because the nesting test reads only the key paths.
    for (const char* p : paths) s.emplace(p, runtime::virtual_list::VirtualStackState{});
    return s;
  };
  EXPECT_TRUE(stacks_nested(stacks_at({"a", "a/r/b"})));
  EXPECT_FALSE(stacks_nested(stacks_at({"a", "b"})));
  // "ab" starts with "a" but its next character is not "/", so it is a sibling. In "a/r/b" the
  // character after "a" is the slash, which makes it nested.
  EXPECT_FALSE(stacks_nested(stacks_at({"a", "ab"})));
}

// Nodes with neither a visual record nor a text pass both scans. Each list below is a copy with
// one node changed, so a failure points to that property.
TEST(DriverRoad, AnchoredFilledOrImageNodesAndLiveOrSecureTextsBlockPartialRoads) {
  FlatList plain(2);
  EXPECT_TRUE(nodes_allow_relayout(plain));
  EXPECT_TRUE(nodes_allow_remount(plain));
  FlatList image = plain;
  visual_mut(image[1]).image_aspect = 1.5f;
  EXPECT_FALSE(nodes_allow_relayout(image));
  FlatList secure = plain;
  el::TextBody body(std::string("secret"));
  body.secure = 1;
  secure[1].text = el::Rc<el::TextBody>::make(std::move(body));
  // A secure text blocks only the remount, since the relayout scan never looks at a node's text.
  EXPECT_TRUE(nodes_allow_relayout(secure));
  EXPECT_FALSE(nodes_allow_remount(secure));
}

// The commit asks the node facts (a look at every node) only when the road can hang
// on them: over every combination of the facts, when it does not ask, any values of
// the node facts lead to the road the others alone lead to.
TEST(DriverRoad, TheNodeFactsAreSkippedOnlyWhenTheRoadCannotHangOnThem) {
  // One bit for each field of `RoadFacts`, 16384 combinations in all. A new field needs a bit and
  // an initializer here, or it stays at its default and the sweep does not cover it.
  constexpr int kFacts = 14;
  for (std::uint32_t bits = 0; bits < (1u << kFacts); ++bits) {
    const auto bit = [&](int i) { return ((bits >> i) & 1u) != 0; };
    const RoadFacts f{.relayout_asked = bit(0),
                      .answers_changed = bit(1),
                      .tx_reset = bit(2),
                      .partial_ok = bit(3),
                      .scale_unchanged = bit(4),
                      .environment_unchanged = bit(5),
                      .playground = bit(6),
                      .store_matches = bit(7),
                      .nodes_relayout_ok = bit(8),
                      .nodes_remount_ok = bit(9),
                      .list_empty = bit(10),
                      .has_stacks = bit(11),
                      .stacks_qualify = bit(12),
                      .stacks_nested = bit(13)};
    if (node_facts_matter(f)) continue;
    // The sweep also visits every setting of these two bits. If each setting gives the same road
    // as both cleared, they all agree with one another.
    RoadFacts unasked = f;
    unasked.nodes_relayout_ok = false;
    unasked.nodes_remount_ok = false;
    ASSERT_EQ(choose_road(unasked), choose_road(f)) << bits;
  }
  // A changed application state (no partial road) skips them.
  EXPECT_FALSE(node_facts_matter({.relayout_asked = true, .scale_unchanged = true, .store_matches = true}));
}

}  // namespace
}  // namespace kelp::commit
