// Views are built inside the commit's scope, so the rolling text's snapshots
// live exactly as long as one commit and its cluster ids survive from frame to
// frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/commit/commit_scope.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_kit/rolling_text/rolling_text.h"

namespace kelp::runtime {
namespace {

std::string scope_road_text = "10";
std::vector<std::size_t> scope_road_depths;

el::El scope_road_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(true);
  scope_road_depths.push_back(commit::commit_scope_depth());
  return el::El::column().key("app").child(
      kelp_kit::RollingText::view({.key = "road-price", .text = scope_road_text, .numeric = true}, theme));
}

bool scope_road_has(const paint::testing::Window& w, std::string_view key) {
  return std::ranges::any_of(w.rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
}

TEST(CommitScopeRoad, ViewsAreBuiltInsideTheCommitsScopeAndRolledClustersKeepTheirIds) {
  scope_road_text = "10";
  scope_road_depths.clear();
  paint::testing::Window w(scope_road_view);
  w.frame(0.25);
  EXPECT_TRUE(scope_road_has(w, "road-price.1"));
  EXPECT_TRUE(scope_road_has(w, "road-price.2"));
  scope_road_text = "100";
  w.commit_next_frame();
  w.frame(0.1);
  ASSERT_FALSE(scope_road_depths.empty());
  EXPECT_TRUE(std::ranges::all_of(scope_road_depths, [](std::size_t d) { return d == 1; }));
  EXPECT_EQ(commit::commit_scope_depth(), 0u);
  // The last 0 keeps its id; a new 1 and 0 enter.
  for (const char* key : {"road-price.3", "road-price.4", "road-price.2"}) EXPECT_TRUE(scope_road_has(w, key)) << key;
  EXPECT_FALSE(scope_road_has(w, "road-price.5"));
}

}  // namespace
}  // namespace kelp::runtime
