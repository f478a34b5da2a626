#include "kelp_layout/anchor/positions.h"

#include <gtest/gtest.h>

#include "kelp_layout/testing/flat_tree.h"

namespace kelp_layout::anchor {
namespace {

using style::Length;
using testing::Spec;

struct Scene {
  store::LayoutStore store = store::LayoutStore::with_capacity(16);
  std::vector<PositionedNode> nodes;
  KeyPathIds paths;
  std::uint64_t next_id = 100;
  std::unordered_map<std::uint64_t, std::uint32_t> index;
  KeyIndex own_keys;

  // Root (column, padding 10) > [button "a" 50x20, popup 80x40 anchored to `anchor_key`].
  explicit Scene(const char* anchor_key) {
    auto sized = [](float w, float h) {
      return [w, h](style::Style& s) { style::build_width(s, Length::points(w)); style::build_height(s, Length::points(h)); };
    };
    Spec root{1, [](style::Style& s) { style::build_padding(s, 10); box_layout::Style f = s.expand(); f.flex_direction = box_layout::FlexDirection::Column; f.align_items = box_layout::Align::of(0); s = style::Style::compact(f); },
              {{2, sized(50, 20), {}}, {3, sized(80, 40), {}}}};
    testing::Flattened f = testing::commit(store, root);
    testing::BoxText text;
    tree::LayoutTree t(store, &text);
    t.compute_root(f.slots[0], {box_layout::AvailableSpace::definite(400), box_layout::AvailableSpace::definite(300)});
    nodes.resize(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
      nodes[i].layout_slot = f.slots[i];
      nodes[i].key_path = std::to_string(i);
      if (i > 0) nodes[i].parent = 0u;
    }
    nodes[1].own_key.emplace(1, 'a');
    nodes[2].anchor.key.emplace(anchor_key);
    nodes[2].anchor.side = kBottom;
    nodes[2].anchor.gap = 4;
  }
  PositionContext context() { return {paths, next_id, index, own_keys, 400, 300, {}}; }
};

TEST(PositionNodes, AbsoluteRectanglesAndAnchoredPlacement) {
  Scene s("a");
  s.nodes[0].anchor.key.emplace(1, 'a');  // the root is never anchored
  PositionContext cx = s.context();
  position_nodes(cx, s.store, s.nodes);
  EXPECT_EQ(s.nodes[0].rect, (Rect{0, 0, 400, 80}));
  EXPECT_EQ(s.nodes[1].rect, (Rect{10, 10, 60, 30}));
  EXPECT_EQ(s.nodes[0].inset_left, 10);
  // Below the button, 4 points away; the local box follows.
  EXPECT_EQ(s.nodes[2].rect, (Rect{10, 34, 90, 74}));
  EXPECT_EQ(s.nodes[2].x, 10);
  EXPECT_EQ(s.nodes[2].y, 34);
}

TEST(PositionNodes, MissingOrLaterAnchorsKeepTheLaidOutPlace) {
  Scene missing("nobody");
  PositionContext cx = missing.context();
  position_nodes(cx, missing.store, missing.nodes);
  EXPECT_EQ(missing.nodes[2].rect, (Rect{10, 30, 90, 70}));

  Scene later("a");
  later.nodes[2].anchor.key.reset();
  later.nodes[2].own_key.emplace(1, 'x');
  later.nodes[1].anchor.key.emplace(1, 'x');  // names a node that comes after it
  PositionContext cx2 = later.context();
  position_nodes(cx2, later.store, later.nodes);
  EXPECT_EQ(later.nodes[1].rect, (Rect{10, 10, 60, 30}));
}

TEST(PositionNodes, IdsFromKeyPathsOrTheCounterAndARepeatChangesNothing) {
  Scene s("a");
  s.paths["1"] = 7;
  s.nodes[0].id = 1;
  PositionContext cx = s.context();
  position_nodes(cx, s.store, s.nodes);
  EXPECT_EQ(s.nodes[1].id, 7u);
  EXPECT_EQ(s.nodes[2].id, 100u);
  EXPECT_EQ(s.next_id, 101u);
  EXPECT_EQ(s.paths.at("2"), 100u);
  EXPECT_EQ(s.index.at(100), 2u);
  std::vector<PositionedNode> before = s.nodes;
  position_nodes(cx, s.store, s.nodes);
  EXPECT_EQ(s.next_id, 101u);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(s.nodes[i].rect, before[i].rect);
}

TEST(PositionNodes, TheFirstOfTwoAnchorsWins) {
  Scene s("a");
  s.nodes[0].own_key.emplace(1, 'a');
  PositionContext cx = s.context();
  position_nodes(cx, s.store, s.nodes);
  // Anchored to the root (0, 0, 400, 80): below it at 84.
  EXPECT_EQ(s.nodes[2].rect.y0, 84);
}

TEST(PositionNodes, AnchorsAreFoundByTheirBytesAcrossPasses) {
  // The anchor key is looked up through the own-key index: keys that share no bytes
  // with it are passed over, and a second pass over changed keys sees the change.
  Scene s("a");
  s.nodes[0].own_key = "ab";
  PositionContext cx = s.context();
  position_nodes(cx, s.store, s.nodes);
  EXPECT_EQ(s.nodes[2].rect, (Rect{10, 34, 90, 74}));  // below the button "a"
  s.nodes[1].own_key = "b";
  s.nodes[0].own_key = "a";
  position_nodes(cx, s.store, s.nodes);
  EXPECT_EQ(s.nodes[2].rect.y0, 84);  // now below the root
}

}  // namespace
}  // namespace kelp_layout::anchor

namespace kelp_layout::anchor {
namespace {

// A popup too tall for either side of its anchor gets the larger room as its maximum
// height, and the second layout run gives it that height.
TEST(PositionNodes, FitLimitThenRelayout) {
  store::LayoutStore st = store::LayoutStore::with_capacity(16);
  auto sized = [](float w, float h) {
    return [w, h](style::Style& s) { style::build_width(s, Length::points(w)); style::build_height(s, Length::points(h)); };
  };
  auto popup_style = [](style::Style& s) {
    style::build_width(s, Length::points(80));
    s.set_absolute(Length::auto_(), Length::auto_(), Length::auto_(), Length::auto_());
    s.set_min_height(Length::auto_());
  };
  Spec root{1, {}, {{2, sized(50, 20), {}}, {3, popup_style, {{4, sized(80, 500), {}}}}}};
  testing::Flattened f = testing::commit(st, root);
  testing::BoxText text;
  using box_layout::AvailableSpace;
  const box_layout::Size<AvailableSpace> window{AvailableSpace::definite(400), AvailableSpace::definite(300)};
  tree::LayoutTree(st, &text).compute_root(f.slots[0], window);

  AnchorSpec spec;
  spec.key = std::string(1, 'a');
  spec.side = kBottom;
  spec.gap = 4;
  spec.size_limit = 1;
  const store::NodeLayout& popup = st.node(f.slots[2]).layout;
  Rect anchor{0, 100, 50, 120};
  auto limit = fit_limit(spec, anchor, popup.width, popup.height, 1, 400, 300);
  ASSERT_TRUE(limit);  // 500 high: fits neither below (168) nor above (88)
  EXPECT_EQ(*limit, 167);

  style::Style limited = st.node(f.slots[2]).style.clone();
  limited.set_max_height(Length::points(*limit));
  st.set_style(f.slots[2], std::move(limited));
  st.clear_cache_upwards(f.slots[2], [&](std::uint32_t slot) {
    for (std::size_t i = 0; i < f.slots.size(); ++i)
      if (f.slots[i] == slot) return f.parents[i] == store::kNoIndex ? store::kNoIndex : f.slots[f.parents[i]];
    return store::kNoIndex;
  });
  tree::LayoutTree again(st, &text);
  again.compute_root(f.slots[0], window);
  EXPECT_EQ(st.node(f.slots[2]).layout.height, 167);
  // Only the root (once), the popup and its content (measured, then laid out) ran
  // again; the button kept its cached result.
  EXPECT_LE(again.algorithm_runs(), 5u);
  EXPECT_EQ(place(spec, anchor, 80, 167, 400, 300), (Point{8, 124}));
}

}  // namespace
}  // namespace kelp_layout::anchor
