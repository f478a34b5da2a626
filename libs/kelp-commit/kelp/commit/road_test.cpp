#include "kelp/commit/road.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"

namespace kelp::commit {
namespace {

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
  const std::vector<Case> cases{
      {"a scrolled virtual list", [](RoadFacts&) {}, Road::Remount},
      {"a relayout", [](RoadFacts& f) { f.relayout_asked = true; }, Road::Relayout},
      {"a relayout under an anchored node",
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
    for (const char* p : paths) s.emplace(p, runtime::virtual_list::VirtualStackState{});
    return s;
  };
  EXPECT_TRUE(stacks_nested(stacks_at({"a", "a/r/b"})));
  EXPECT_FALSE(stacks_nested(stacks_at({"a", "b"})));
  EXPECT_FALSE(stacks_nested(stacks_at({"a", "ab"})));
}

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
  EXPECT_TRUE(nodes_allow_relayout(secure));
  EXPECT_FALSE(nodes_allow_remount(secure));
}

}  // namespace
}  // namespace kelp::commit
