#include "kelp_layout/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp_layout/testing/flat_tree.h"

namespace kelp_layout::tree {
namespace {

using store::kNoIndex;
using style::Length;
using testing::Spec;

const Size<AvailableSpace> kWindow{AvailableSpace::definite(800), AvailableSpace::definite(600)};

TEST(LayoutTreeAdapter, DisplayNoneZeroesTheWholeSubtree) {
  store::LayoutStore s = store::LayoutStore::with_capacity(16);
  Spec hidden{3, [](style::Style& st) {
                box_layout::Style f = st.expand();
                f.display = box_layout::Display::None;
                f.size = {Length::points(50), Length::points(50)};
                st = style::Style::compact(f);
              },
              {{4, [](style::Style& st) { style::build_width(st, Length::points(30)); style::build_height(st, Length::points(30)); }, {}}}};
  Spec root{1, {}, {{2, [](style::Style& st) { style::build_width(st, Length::points(20)); }, {}}, hidden}};
  testing::Flattened f = testing::commit(s, root);
  // A stale layout on the hidden child must be zeroed too.
  s.node(f.slots[3]).layout.width = 99;
  LayoutTree t(s, nullptr);
  t.compute_root(f.slots[0], kWindow);
  for (std::size_t i : {2u, 3u}) {
    const store::NodeLayout& l = s.node(f.slots[i]).layout;
    EXPECT_EQ(l.width, 0) << i;
    EXPECT_EQ(l.height, 0) << i;
    EXPECT_EQ(l.x, 0) << i;
  }
  EXPECT_EQ(s.node(f.slots[1]).layout.width, 20);
}

TEST(LayoutTreeAdapter, LayoutFieldsCarryInsetsAndStyledBoxes) {
  store::LayoutStore s = store::LayoutStore::with_capacity(16);
  Spec root{1, [](style::Style& st) { style::build_padding(st, 4); st.set_border_widths(1, 2, 3, 0); },
            {{2, [](style::Style& st) { st.set_grid_columns(2); style::build_padding(st, 5); }, {}},
             {3, {}, {}, true, 2}}};
  testing::Flattened f = testing::commit(s, root);
  testing::BoxText text;
  LayoutTree t(s, &text);
  t.compute_root(f.slots[0], kWindow);
  const store::NodeLayout& r = s.node(f.slots[0]).layout;
  EXPECT_EQ(r.inset_left, 5);
  EXPECT_EQ(r.inset_right, 6);
  EXPECT_EQ(r.inset_top, 7);
  EXPECT_EQ(r.inset_bottom, 4);
  EXPECT_EQ(r.width, 800);
  // An empty grid is a leaf: its padding only.
  EXPECT_EQ(s.node(f.slots[1]).layout.width, 10);
  EXPECT_EQ(s.node(f.slots[1]).layout.x, 5);
  // The text leaf: three boxes of 10 in a row, 12 high.
  EXPECT_EQ(s.node(f.slots[2]).layout.width, 30);
  EXPECT_EQ(s.node(f.slots[2]).layout.x, 15);
}

// A page of rows of text leaves; id scheme: row r is 100 + r, leaf (r, c) is 1000 + 10 r + c.
Spec page(std::uint64_t changed_leaf, std::uint64_t link) {
  Spec root{1, [](style::Style& st) { box_layout::Style f = st.expand(); f.flex_direction = box_layout::FlexDirection::Column; st = style::Style::compact(f); }, {}};
  for (std::uint64_t r = 0; r < 8; ++r) {
    Spec row{100 + r, [](style::Style& st) { style::build_gap(st, 4); }, {}};
    for (std::uint64_t c = 0; c < 6; ++c) {
      std::uint64_t id = 1000 + 10 * r + c;
      row.children.push_back({id, [](style::Style& st) { style::build_flex(st, 1); }, {}, true, id == changed_leaf ? link : 3});
    }
    root.children.push_back(row);
  }
  return root;
}

TEST(LayoutTreeAdapter, RelayoutTouchesOnlyTheChangedPath) {
  store::LayoutStore s = store::LayoutStore::with_capacity(32);
  testing::Flattened f = testing::commit(s, page(0, 0));
  testing::BoxText full_text;
  LayoutTree full(s, &full_text);
  full.compute_root(f.slots[0], kWindow);
  const std::size_t full_runs = full.algorithm_runs();

  // Nothing changed: the root's final entry answers.
  testing::Flattened same = testing::commit(s, page(0, 0));
  testing::BoxText idle_text;
  LayoutTree idle(s, &idle_text);
  idle.compute_root(same.slots[0], kWindow);
  EXPECT_EQ(idle.algorithm_runs(), 0u);
  EXPECT_EQ(idle_text.calls, 0);

  // One leaf's text changes: only it, its row and the root are computed again.
  const std::uint64_t leaf_id = 1000 + 10 * 3 + 2;
  testing::Flattened changed = testing::commit(s, page(leaf_id, 7));
  std::size_t leaf_flat = 0;
  for (std::size_t i = 0; i < changed.slots.size(); ++i)
    if (s.ids().at(leaf_id) == changed.slots[i]) leaf_flat = i;
  testing::BoxText text;
  LayoutTree t(s, &text);
  t.compute_root(changed.slots[0], kWindow);
  EXPECT_EQ(text.measured, (std::set<std::uint32_t>{changed.slots[leaf_flat]}));
  std::set<std::uint32_t> path = {changed.slots[0], changed.slots[changed.parents[leaf_flat]], changed.slots[leaf_flat]};
  for (std::size_t i = 0; i < changed.slots.size(); ++i) {
    EXPECT_EQ(s.node(changed.slots[i]).cache.is_empty(), false) << i;  // refilled or kept
  }
  // Each node on the path runs a handful of times (measures, then the final pass);
  // nothing off the path runs at all.
  EXPECT_LE(t.algorithm_runs(), path.size() * 6);
  EXPECT_LT(t.algorithm_runs() * 5, full_runs);
  EXPECT_EQ(s.node(changed.slots[leaf_flat]).layout.width, 800.0f / 6 - 4 * 5.0f / 6);
}

TEST(LayoutTreeAdapter, BoxesHandedUpAreLaidOutAgainWhenTheirHolderChanges) {
  // The root holds an absolutely positioned box inside a static child of fixed size: a
  // taller root moves the box although the static child's own input is unchanged.
  auto edit = [](auto change) {
    return [change](style::Style& st) {
      box_layout::Style f = st.expand();
      change(f);
      st = style::Style::compact(f);
    };
  };
  Spec abs{3, edit([](box_layout::Style& f) {
             f.position = box_layout::Position::Absolute;
             f.size = {Length::points(10), Length::points(10)};
             f.inset.right = Length::points(0);
             f.inset.bottom = Length::points(0);
           }), {}};
  Spec middle{2, edit([](box_layout::Style& f) {
                f.position = box_layout::Position::Static;
                f.size = {Length::points(50), Length::points(50)};
              }), {abs}};
  store::LayoutStore s = store::LayoutStore::with_capacity(8);
  for (float pad : {0.0f, 100.0f}) {
    Spec root{1, edit([pad](box_layout::Style& f) { f.padding.bottom = Length::points(pad); }), {middle}};
    testing::Flattened f = testing::commit(s, root);
    LayoutTree t(s, nullptr);
    t.compute_root(f.slots[0], kWindow);
    const store::NodeLayout& l = s.node(f.slots[2]).layout;
    EXPECT_EQ(l.x, 790) << pad;
    EXPECT_EQ(l.y, 40 + pad) << pad;
  }
}

}  // namespace
}  // namespace kelp_layout::tree
