// Displacements of the rows of a reordered stack, and their lookup by node.
#include "kelp/commit/virtual/row_reorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kelp/commit/flat_node.h"

namespace kelp::commit::row_reorder {
namespace {

constexpr commit::NodeId A = 1, B = 2, C = 3, D = 4;

struct Case {
  std::string what;
  bool animate;
  std::vector<commit::NodeId> previous, current;
  std::unordered_map<commit::NodeId, float> extents;
  float gap;
  std::map<commit::NodeId, float> expected;
};

TEST(RowReorder, DisplacesMovedSurvivorsOnly) {
  const std::unordered_map<commit::NodeId, float> forty{{A, 40}, {B, 40}, {C, 40}, {D, 40}};
  const std::vector<Case> cases{
      // Old tops A 0, B 48, C 96; new tops C 0, A 48, B 96.
      {"rotation", true, {A, B, C}, {C, A, B}, forty, 8, {{C, 96}, {A, -48}, {B, -48}}},
      {"deleted row", true, {A, B, C}, {A, C}, forty, 8, {}},
      {"inserted row", true, {A, B}, {D, A, B}, forty, 8, {}},
      {"no extent: not a survivor", true, {A, B}, {B, A}, {{B, 40}}, 8, {}},
      {"same order", true, {A, B, C}, {A, B, C}, forty, 8, {}},
      {"no animation", false, {A, B, C}, {C, A, B}, forty, 8, {}},
      // B was 1/64 further along and is now first; A stays at 0.
      {"exactly 1/64 is no move", true, {A, B}, {B, A}, {{A, 0.015625f}, {B, 0}}, 0, {}},
      {"just over 1/64", true, {A, B}, {B, A}, {{A, 0.016f}, {B, 0}}, 0, {{B, 0.016f}}},
  };
  for (const Case& c : cases) {
    Offsets offsets{{D, 5.0f}};  // left over from an earlier commit
    apply(offsets, c.animate, c.previous, c.current, c.gap, c.extents);
    const std::map<commit::NodeId, float> got(offsets.begin(), offsets.end());
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(RowReorder, OffsetOfReadsTheParentsRecord) {
  commit::FlatList nodes{commit::FlatNode{.id = 10}, commit::FlatNode{.parent = 0, .id = A},
                         commit::FlatNode{.parent = 0, .id = B}, commit::FlatNode{.parent = 2, .id = C}};
  RowReorders reorders;
  EXPECT_EQ(offset_of(reorders, nodes, 1), 0.0f);  // no records at all
  reorders[10].offsets = {{A, -12.5f}};
  reorders[99].offsets = {{C, 3.0f}};
  EXPECT_EQ(offset_of(reorders, nodes, 1), -12.5f);
  EXPECT_EQ(offset_of(reorders, nodes, 2), 0.0f);  // a row that did not move
  EXPECT_EQ(offset_of(reorders, nodes, 3), 0.0f);  // its stack has no record
  EXPECT_EQ(offset_of(reorders, nodes, 0), 0.0f);  // the root
  EXPECT_DEATH(offset_of(reorders, nodes, 4), "index out of bounds");
}

}  // namespace
}  // namespace kelp::commit::row_reorder
