#include "kelp/commit/memo_reuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/commit/retained.h"
#include "kelp/el/paint.h"
#include "kelp/el/visual.h"
#include "kelp/text/para.h"

namespace kelp::commit {
namespace {

using el::El;

// A memoised element: its children sit in a shared list, and its memo
// handle holds the element as it was built.
El memoised(std::uint64_t key, El element, std::vector<El> children) {
  El built = std::move(element).shared_children(
      el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(children)}));
  auto handle = std::make_shared<const el::MemoHandle>(el::MemoHandle{.key = key, .valid = true, .element = built});
  return std::move(built).memo(std::move(handle));
}

struct Window {
  Retained r;
  Flattened last;
  void commit(El content, bool inert_parent = false) {
    El frame = El::group().key("kelp-frame").inert(inert_parent).child(std::move(content));
    last = flatten_root(r, std::move(frame), 1.0f, {});
    Flattened copy{.list = last.list, .placements = last.placements, .runs = last.runs, .pairs = last.pairs};
    install(r, std::move(copy));
  }
};

El card(std::uint64_t memo_key, El look) {
  return memoised(memo_key, std::move(look), {El::text("title"), El::group().child(El::text("body"))});
}

TEST(MemoReuse, AnUnchangedMemoisedSubtreeTakesTheNodesOver) {
  Window w;
  const El cached = card(7, El::group().key("card"));
  const auto view = [&] { return El::column().child(El(cached)); };
  w.commit(view());
  const FlatList before = w.r.list;
  ASSERT_TRUE(w.r.memo_table->placements.contains(7));

  w.commit(view());
  ASSERT_EQ(w.last.runs.size(), 1u);
  const SpliceRun run = w.last.runs[0];
  EXPECT_EQ(run.count, 4u);
  EXPECT_TRUE(run.same_paths);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(w.r.list[i].id, before[i].id);
    EXPECT_EQ(w.r.list[i].key_path, before[i].key_path);
    EXPECT_EQ(w.r.list[i].layout_slot, before[i].layout_slot);
    EXPECT_EQ(w.r.list[i].parent, before[i].parent);
  }
  // The placement is carried along the run for the commit after.
  EXPECT_EQ(w.r.memo_table->placements.at(7).first, run.new_start);
  // Every node, reused or synced, claimed its layout record for this commit: the record
  // names the node's new place and holds the records of its children in their order, and
  // no record was left for the release walk.
  const kelp_layout::store::LayoutStore& store = w.r.store;
  EXPECT_EQ(store.assigned(), store.held());
  for (std::uint32_t i = 0; i < w.r.list.size(); ++i) {
    const std::uint32_t slot = w.r.list[i].layout_slot;
    EXPECT_EQ(store.flat_index(slot), i);
    std::vector<std::uint32_t> children;
    for (const FlatNode& n : w.r.list) {
      if (n.parent == i) children.push_back(n.layout_slot);
    }
    std::vector<std::uint32_t> stored;
    for (std::uint32_t c = 0; c < store.node(slot).child_count(); ++c) stored.push_back(store.child(slot, c));
    EXPECT_EQ(stored, children) << "node " << i;
  }
}

// A keyed card taken over under its own paths, wherever its range lands: the new list
// holds what a flatten into an empty window makes (parents shifted with the range, the
// root's per-row flag from the element, no layout values), each record is claimed at the
// node's new place with its children, and the old nodes are left as placeholders that
// keep their id, parent and record.
TEST(MemoReuse, ARangeTakenOverUnderItsPathsLeavesWhatAFreshFlattenMakes) {
  struct Case {
    const char* what;
    int before_first, before_second;  // plain groups in front of the card, in each commit
    bool quiet_entry = false;         // the per-row flag set on the card in the second commit
  };
  const Case cases[] = {
      {"in place", 1, 1},
      {"moved later", 0, 3},
      {"moved earlier", 3, 1},
      {"in place, entering quietly", 2, 2, true},
      {"moved earlier, entering quietly", 2, 0, true},
  };
  const El cached = card(5, El::group().key("card"));
  const auto view = [&](int groups, bool quiet) {
    El column = El::column();
    for (int g = 0; g < groups; ++g) column = std::move(column).child(El::group().key("g" + std::to_string(g)));
    El c(cached);
    c.flags_mut().quiet_entry = quiet;
    return El::group().key("kelp-frame").child(std::move(column).child(std::move(c)));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Retained r;
    install(r, flatten_root(r, view(c.before_first, false), 1.0f, {}));
    for (FlatNode& n : r.list) n.rect = {1, 2, 3, 4};
    const FlatList before = r.list;
    Flattened taken = flatten_root(r, view(c.before_second, c.quiet_entry), 1.0f, {});
    ASSERT_EQ(taken.runs.size(), 1u);
    const SpliceRun run = taken.runs[0];
    ASSERT_TRUE(run.same_paths && run.moved);
    EXPECT_EQ(run.count, 4u);
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const FlatNode& old_node = r.list[run.old_start + k];
      const FlatNode& b = before[run.old_start + k];
      EXPECT_TRUE(old_node.taken) << k;
      EXPECT_TRUE(old_node.key_path.empty()) << k;
      EXPECT_EQ(old_node.id, b.id) << k;
      EXPECT_EQ(old_node.parent, b.parent) << k;
      EXPECT_EQ(old_node.layout_slot, b.layout_slot) << k;
      EXPECT_EQ(old_node.rect, b.rect) << k;
      EXPECT_EQ(taken.list[run.new_start + k].id, b.id) << k;
    }
    Retained fresh;
    const Flattened built = flatten_root(fresh, view(c.before_second, c.quiet_entry), 1.0f, {});
    ASSERT_EQ(taken.list.size(), built.list.size());
    for (std::uint32_t i = 0; i < built.list.size(); ++i) {
      const FlatNode& a = taken.list[i];
      const FlatNode& b = built.list[i];
      EXPECT_EQ(a.key_path, b.key_path) << i;
      EXPECT_EQ(a.parent, b.parent) << i;
      EXPECT_EQ(a.key, b.key) << i;
      EXPECT_EQ(a.role, b.role) << i;
      EXPECT_EQ(a.quiet_entry, b.quiet_entry) << i;
      EXPECT_EQ(a.rect, b.rect) << i;
      EXPECT_FALSE(a.taken) << i;
      const kelp_layout::store::LayoutStore& store = r.store;
      const std::uint32_t slot = a.layout_slot;
      EXPECT_EQ(store.flat_index(slot), i);
      std::vector<std::uint32_t> children;
      for (const FlatNode& n : taken.list) {
        if (n.parent == i) children.push_back(n.layout_slot);
      }
      std::vector<std::uint32_t> stored;
      for (std::uint32_t k = 0; k < store.node(slot).child_count(); ++k) stored.push_back(store.child(slot, k));
      EXPECT_EQ(stored, children) << i;
    }
  }
}

TEST(MemoReuse, AnyDifferenceRebuilds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float first_opacity;
    El (*change)(El);
    bool inert_parent;
    std::size_t runs;
    bool placed;  // the table knows where the subtree lies after the commit
  };
  const Case cases[] = {
      {"unchanged", 0.5f, [](El e) { return e; }, false, 1, true},
      {"opacity", 0.5f, [](El e) { return std::move(e).opacity(0.4f); }, false, 0, false},
      {"NaN opacity", nan, [](El e) { return e; }, false, 0, false},
      {"inherited inert", 0.5f, [](El e) { return e; }, true, 0, true},
      {"anchor", 0.5f, [](El e) { return std::move(e).anchored({.key = "x"}); }, false, 0, false},
      {"key", 0.5f, [](El e) { return std::move(e).key("other"); }, false, 0, false},
      // The commit marks a row that enters quietly after the row is built.
      {"per-row flag", 0.5f, [](El e) { e.flags_mut().quiet_entry = true; return e; }, false, 1, true},
  };
  for (const Case& c : cases) {
    Window w;
    const El cached = card(1, El::group().key("card").opacity(c.first_opacity));
    w.commit(El::column().child(El(cached)));
    w.commit(El::column().child(c.change(El(cached))), c.inert_parent);
    EXPECT_EQ(w.last.runs.size(), c.runs) << c.what;
    EXPECT_EQ(w.r.memo_table->placements.contains(1), c.placed) << c.what;
  }
}

TEST(MemoReuse, ASubtreeMovedToAnotherIndexTakesTheIdsOfItsNewPaths) {
  Window w;
  const El cached = card(3, El::group());
  w.commit(El::column().child(El::group().child(El::group())).child(El(cached)));
  const NodeId id_of_first = w.r.path_map.at("kelp-frame/#0/#0");
  const NodeId id_of_first_child = w.r.path_map.at("kelp-frame/#0/#0/#0");
  // The sibling before it goes: the card moves from "#1" to "#0".
  w.commit(El::column().child(El(cached)));
  ASSERT_EQ(w.last.runs.size(), 1u);
  EXPECT_FALSE(w.last.runs[0].same_paths);
  const FlatNode& root = w.r.list[w.last.runs[0].new_start];
  EXPECT_EQ(root.key_path, "kelp-frame/#0/#0");
  EXPECT_EQ(root.id, id_of_first);
  EXPECT_EQ(w.r.list[w.last.runs[0].new_start + 1].id, id_of_first_child);
  EXPECT_EQ(w.r.list[w.last.runs[0].new_start + 3].key_path, "kelp-frame/#0/#0/#1/#0");
}

// A subtree taken over under other paths is copied: the new nodes hold what a flatten
// into an empty window makes, and the old ones keep their paths for a thrown-away pass.
TEST(MemoReuse, ASubtreeMovedToOtherPathsLeavesTheOldNodesWhole) {
  const El cached = card(4, El::group());
  const auto view = [&](int groups) {
    El column = El::column();
    for (int g = 0; g < groups; ++g) column = std::move(column).child(El::group());
    return El::group().key("kelp-frame").child(std::move(column).child(El(cached)));
  };
  Retained r;
  install(r, flatten_root(r, view(2), 1.0f, {}));
  const FlatList before = r.list;
  const Flattened taken = flatten_root(r, view(1), 1.0f, {});
  ASSERT_EQ(taken.runs.size(), 1u);
  const SpliceRun run = taken.runs[0];
  ASSERT_FALSE(run.same_paths);
  Retained fresh;
  const Flattened built = flatten_root(fresh, view(1), 1.0f, {});
  ASSERT_EQ(taken.list.size(), built.list.size());
  for (std::uint32_t k = 0; k < run.count; ++k) {
    const FlatNode& a = taken.list[run.new_start + k];
    const FlatNode& b = built.list[run.new_start + k];
    EXPECT_EQ(a.key_path, b.key_path) << k;
    EXPECT_EQ(a.parent, b.parent) << k;
    EXPECT_EQ(a.role, b.role) << k;
    EXPECT_FALSE(a.taken) << k;
    const FlatNode& old_node = r.list[run.old_start + k];
    EXPECT_EQ(old_node.key_path, before[run.old_start + k].key_path) << k;
    EXPECT_TRUE(old_node.taken) << k;
    EXPECT_TRUE(old_node.text.same_record(a.text)) << k;
  }
}

TEST(MemoReuse, AThrownAwayPassGivesThePreviousListBackWhole) {
  Window w;
  const El cached = card(9, El::group().key("card"));
  const auto view = [&] { return El::column().child(El::text("a")).child(El(cached)); };
  w.commit(view());
  w.r.list[4].rect = {1, 2, 3, 4};
  const FlatList before = w.r.list;

  Flattened pass = flatten_root(w.r, El::group().key("kelp-frame").child(view()), 1.0f, {});
  ASSERT_EQ(pass.runs.size(), 1u);
  EXPECT_TRUE(w.r.list[3].taken);
  // The pass's layout phase laid the reused texts out before it was thrown away.
  for (FlatNode& n : pass.list) {
    if (!n.text) continue;
    n.text_layout = el::Rc<text::ParaLayout>::make(text::ParaLayout{});
    set_text_fit(n, TextCut{.start = 0, .end = 1});
    visual_mut(n).text_layout = n.text_layout;
  }
  memo_reuse::carry_over(w.r.list, pass.list, pass.runs, pass.pairs);
  ASSERT_EQ(w.r.list.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const FlatNode& a = w.r.list[i];
    const FlatNode& b = before[i];
    EXPECT_EQ(a.key_path, b.key_path) << i;
    EXPECT_EQ(a.id, b.id) << i;
    EXPECT_EQ(a.parent, b.parent) << i;
    EXPECT_EQ(a.rect, b.rect) << i;
    EXPECT_EQ(a.key, b.key) << i;
    EXPECT_EQ(a.layout_slot, b.layout_slot) << i;
    EXPECT_TRUE(a.text.same_record(b.text)) << i;
    EXPECT_FALSE(a.taken) << i;
    EXPECT_FALSE(a.text_layout) << i;
    EXPECT_FALSE(a.text_fit()) << i;
    EXPECT_FALSE(a.visual && a.visual->text_layout) << i;
  }
}

TEST(MemoPlacements, APlacementEndingBeyondTheProducedNodesIsNotEntered) {
  memo::MemoTable t;
  FlatList list(6);
  std::vector<MemoPlacement> placements{{.memo_key = 1, .first = 1, .count = 3}, {.memo_key = 2, .first = 3, .count = 3},
                                        {.memo_key = 3, .first = 2, .count = 0}};
  record_placements(t, list, 5, &placements, {}, {});
  EXPECT_TRUE(t.placements.contains(1));
  EXPECT_FALSE(t.placements.contains(2));
  EXPECT_FALSE(t.placements.contains(3));
  EXPECT_EQ(t.position_limit, 5u);
  EXPECT_TRUE(placements.empty());
}

// The placements a commit leaves through the commit's road (flatten and install), after
// each change of a window of memoised cards: the same keys and ranges as a window that
// committed the changed view first, each entry naming the ids of its range's ends. The
// entries of replaced cards hand their storage to the new ones.
TEST(MemoPlacements, EveryChangeLeavesThePlacementsAFreshWindowRecords) {
  struct Case {
    std::string name;
    std::vector<std::uint64_t> keys;  // the cards' memo keys after the change; before: 1 to 4
  };
  const std::vector<Case> cases{{"nothing", {1, 2, 3, 4}},       {"the first card", {11, 2, 3, 4}},
                                {"a middle card", {1, 2, 13, 4}}, {"two cards", {11, 2, 3, 14}},
                                {"every card", {11, 12, 13, 14}}, {"a card gone", {1, 3, 4}},
                                {"a card added", {1, 2, 3, 4, 15}}};
  const auto cards = [](const std::vector<std::uint64_t>& keys) {
    El column = El::column();
    for (const std::uint64_t k : keys) {
      column = std::move(column).child(card(k, El::group().key("card" + std::to_string(k % 10))));
    }
    return column;
  };
  const auto placed = [](const Window& w) {
    std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> out;
    for (const auto& [key, e] : w.r.memo_table->placements) {
      EXPECT_EQ(e.first_id, w.r.list.at(e.first).id) << key;
      EXPECT_EQ(e.last_id, w.r.list.at(e.first + e.count - 1).id) << key;
      out.emplace_back(key, e.first, e.count);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window steady;
    steady.commit(cards({1, 2, 3, 4}));
    steady.commit(cards({1, 2, 3, 4}));
    steady.commit(cards(c.keys));
    Window fresh;
    fresh.commit(cards(c.keys));
    EXPECT_EQ(placed(steady), placed(fresh));
    EXPECT_EQ(steady.r.memo_table->placements.size(), c.keys.size());
    EXPECT_TRUE(steady.r.memo_table->spare_placements.nodes.empty());
  }
}

TEST(NodeProps, FloatsCompareByValueAndNaNNeverEquals) {
  el::PaintProps a;
  el::PaintProps b;
  EXPECT_TRUE(node_props_eq(a, b));
  a.radii[2] = std::numeric_limits<float>::quiet_NaN();
  b.radii[2] = a.radii[2];
  EXPECT_FALSE(node_props_eq(a, b));
  b = el::PaintProps{};
  a = el::PaintProps{};
  a.decoration.make_mut().shadows.push_back({.blur = 2});
  b.decoration.make_mut().shadows.push_back({.blur = 2});
  EXPECT_TRUE(node_props_eq(a, b));
  b.decoration.make_mut().tint_set = true;
  EXPECT_FALSE(node_props_eq(a, b));
  b = el::PaintProps{};
  a = el::PaintProps{};
  a.offset = {0, 2};
  EXPECT_FALSE(node_props_eq(a, b));
  a = el::PaintProps{};
  a.rotation = 0.5f;
  EXPECT_FALSE(node_props_eq(a, b));
}

// Every decoration attribute counts: a change to any of them must reach the
// apply and end memo reuse, or the old look stays on screen.
TEST(NodeProps, EveryDecorationAttributeCounts) {
  using Change = void (*)(el::Decoration&);
  const std::vector<std::pair<const char*, Change>> changes = {
      {"image", [](el::Decoration& d) { d.image = el::ImageSource{}; }},
      {"fill gradient", [](el::Decoration& d) { d.fill_gradient = el::Gradient{}; }},
      {"edge fade", [](el::Decoration& d) { d.edge_fade = el::EdgeFade{}; }},
      {"clip", [](el::Decoration& d) { d.clip = true; }},
      {"backdrop blur", [](el::Decoration& d) { d.backdrop_blur = 4; }},
      {"outline", [](el::Decoration& d) { d.outline = el::Outline{}; }},
      {"effect", [](el::Decoration& d) { d.effect = el::EffectSpec{}; }},
      {"video", [](el::Decoration& d) { d.video = el::VideoSource{}; }},
      {"help", [](el::Decoration& d) { d.help = "Copy"; }},
      {"help above", [](el::Decoration& d) { d.help_above = true; }},
      {"cache root", [](el::Decoration& d) { d.cache_root = true; }},
      {"group fade", [](el::Decoration& d) { d.group_fade = true; }},
      {"material", [](el::Decoration& d) { d.material = 0; }},
      {"landing hold", [](el::Decoration& d) { d.landing_hold = true; }},
      {"offset motion", [](el::Decoration& d) { d.offset_motion = kelp_motion::MotionSpec::spring(0.2f, 0); }},
      {"scale motion", [](el::Decoration& d) { d.scale_motion = kelp_motion::MotionSpec::spring(0.2f, 0); }},
      {"rotation motion", [](el::Decoration& d) { d.rotation_motion = kelp_motion::MotionSpec::spring(0.2f, 0); }},
      {"blur motion", [](el::Decoration& d) { d.blur_motion = kelp_motion::MotionSpec::spring(0.2f, 0); }},
      {"group rest", [](el::Decoration& d) { d.group_rest = el::GroupRest{.rest = 0.5f, .hovered = 1}; }},
      {"entry delay", [](el::Decoration& d) { d.entry_delay = 0.1f; }},
      {"child exit", [](el::Decoration& d) { d.child_exit = kelp_motion::PresenceSpec{}; }},
      {"top layer", [](el::Decoration& d) { d.top_layer = true; }},
      {"cutout", [](el::Decoration& d) { d.cutout = el::CutoutCircle{.clear_radius = 1}; }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    el::PaintProps a;
    el::PaintProps b;
    a.decoration.make_mut();
    change(b.decoration.make_mut());
    EXPECT_FALSE(node_props_eq(a, b));
  }
}

}  // namespace
}  // namespace kelp::commit
