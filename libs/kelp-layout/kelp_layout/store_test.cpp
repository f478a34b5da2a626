#include "kelp_layout/store.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kelp_layout/range_claim.h"
#include "kelp_layout/testing/flat_tree.h"

namespace kelp_layout::store {
namespace {

using testing::Spec;
using style::Length;

Spec leaf(NodeId id, float w) {
  return {id, [w](style::Style& s) { style::build_width(s, Length::points(w)); }, {}};
}

Spec row(NodeId id, std::vector<Spec> children) { return {id, {}, std::move(children)}; }

// Fills every node's caches by laying the tree out.
void lay_out(LayoutStore& s, std::uint32_t root) {
  testing::BoxText text;
  tree::LayoutTree t(s, &text);
  t.compute_root(root, {box_layout::AvailableSpace::definite(800), box_layout::AvailableSpace::definite(600)});
}

TEST(LayoutStoreSync, ResyncingAnUnchangedTreeKeepsEverything) {
  LayoutStore s = LayoutStore::with_capacity(32);
  Spec tree = row(1, {leaf(2, 10), row(3, {leaf(4, 5), leaf(5, 6)})});
  testing::Flattened first = testing::commit(s, tree);
  lay_out(s, first.slots[0]);
  testing::Flattened second = testing::commit(s, tree);
  EXPECT_EQ(first.slots, second.slots);
  for (bool c : second.changed) EXPECT_FALSE(c);
  for (std::uint32_t slot : second.slots) EXPECT_FALSE(s.node(slot).cache.is_empty());
  EXPECT_TRUE(s.dirty().empty());
}

TEST(LayoutStoreSync, AChangeClearsOnlyItsOwnAndItsAncestorsCaches) {
  struct ChangeCase {
    std::string name;
    Spec changed_tree;
    std::vector<bool> want_changed;  // by flat index
  };
  Spec base = row(1, {row(2, {leaf(3, 10), {4, {}, {}, true, 7}}), row(5, {leaf(6, 10)})});
  std::vector<ChangeCase> cases = {
      {"text link", row(1, {row(2, {leaf(3, 10), {4, {}, {}, true, 8}}), row(5, {leaf(6, 10)})}),
       {true, true, false, true, false, false}},
      {"leaf style", row(1, {row(2, {leaf(3, 11), {4, {}, {}, true, 7}}), row(5, {leaf(6, 10)})}),
       {true, true, true, false, false, false}},
      {"children reordered", row(1, {row(2, {{4, {}, {}, true, 7}, leaf(3, 10)}), row(5, {leaf(6, 10)})}),
       {true, true, false, false, false, false}},
  };
  for (const ChangeCase& c : cases) {
    LayoutStore s = LayoutStore::with_capacity(32);
    testing::Flattened before = testing::commit(s, base);
    lay_out(s, before.slots[0]);
    s.begin_commit();
    testing::Flattened after;
    testing::sync(s, c.changed_tree, after, kNoIndex);
    EXPECT_EQ(after.changed, c.want_changed) << c.name;
    for (std::size_t i = 0; i < after.slots.size(); ++i) {
      EXPECT_EQ(s.node(after.slots[i]).cache.is_empty(), c.want_changed[i]) << c.name << " node " << i;
    }
  }
}

TEST(LayoutStoreSync, NewNodesAreDirtyAndListedOnce) {
  LayoutStore s = LayoutStore::with_capacity(32);
  s.begin_commit();
  testing::Flattened f;
  testing::sync(s, row(1, {leaf(2, 1)}), f, kNoIndex);
  EXPECT_EQ(f.changed, (std::vector<bool>{true, true}));
  EXPECT_EQ(s.dirty().size(), 2u);
  for (std::uint32_t slot : f.slots) EXPECT_TRUE(s.node(slot).listed());
  // The same node synced again in the same commit is compared with this commit's
  // children and counted once.
  s.push_child(f.slots[1]);
  UpsertResult again = s.upsert(1, 0, style::Style(), Measure{}, s.scratch_height() - 1, false);
  EXPECT_EQ(again.slot, f.slots[0]);
  EXPECT_EQ(s.dirty().size(), 2u);
  EXPECT_EQ(s.assigned(), 2u);
}

TEST(LayoutStoreSync, SecureTextIsMeasuredAgainEveryCommit) {
  LayoutStore s = LayoutStore::with_capacity(8);
  s.begin_commit();
  UpsertResult a = s.upsert(9, 0, style::Style(), Measure{.link = 5, .has = true, .secure = true}, 0, false);
  std::uint32_t none = kNoIndex;
  s.compact(none, [](std::uint32_t, std::uint32_t) {});
  s.begin_commit();
  UpsertResult b = s.upsert(9, 0, style::Style(), Measure{.link = 5, .has = true, .secure = true}, 0, false);
  EXPECT_EQ(a.slot, b.slot);
  EXPECT_TRUE(b.changed);
}

TEST(LayoutStoreSync, SetStyleAlwaysMarksDirtyAndClearsTheCache) {
  LayoutStore s = LayoutStore::with_capacity(8);
  testing::Flattened f = testing::commit(s, row(1, {leaf(2, 3)}));
  lay_out(s, f.slots[0]);
  style::Style same;
  style::build_width(same, Length::points(3));
  s.set_style(f.slots[1], std::move(same));
  EXPECT_TRUE(s.node(f.slots[1]).listed());
  EXPECT_TRUE(s.node(f.slots[1]).cache.is_empty());
  EXPECT_FALSE(s.node(f.slots[0]).cache.is_empty());
  s.set_style(f.slots[1], style::Style());
  EXPECT_EQ(s.dirty().size(), 1u);
}

TEST(LayoutStoreSync, ClearCacheUpwardsStopsAtAnEmptyCache) {
  LayoutStore s = LayoutStore::with_capacity(8);
  testing::Flattened f = testing::commit(s, row(1, {row(2, {row(3, {leaf(4, 1)})})}));
  lay_out(s, f.slots[0]);
  s.node(f.slots[1]).cache.clear();  // an ancestor already empty stops the walk
  auto parent_of = [&](std::uint32_t slot) {
    for (std::size_t i = 0; i < f.slots.size(); ++i)
      if (f.slots[i] == slot) return f.parents[i] == kNoIndex ? kNoIndex : f.slots[f.parents[i]];
    return kNoIndex;
  };
  s.clear_cache_upwards(f.slots[3], parent_of);
  EXPECT_TRUE(s.node(f.slots[3]).cache.is_empty());
  EXPECT_TRUE(s.node(f.slots[2]).cache.is_empty());
  EXPECT_FALSE(s.node(f.slots[0]).cache.is_empty());
}

TEST(LayoutStoreCompaction, Thresholds) {
  struct CompactCase {
    std::size_t room, before, after;
    std::size_t want_room;
  };
  std::vector<CompactCase> cases = {
      {64, 64, 1, 64},    // room 64 never compacts
      {65, 65, 16, 32},   // 65 with 16 live: to 32
      {200, 200, 50, 100},
      {200, 200, 51, 200},
  };
  for (const CompactCase& c : cases) {
    LayoutStore s = LayoutStore::with_capacity(c.room);
    auto flat_row = [](std::size_t count, NodeId first) {
      std::vector<Spec> kids;
      for (std::size_t i = 1; i < count; ++i) kids.push_back(leaf(first + i, 1));
      return row(first, std::move(kids));
    };
    testing::commit(s, flat_row(c.before, 1));
    ASSERT_EQ(s.room(), c.room);
    testing::Flattened f = testing::commit(s, flat_row(c.after, 1));  // the first ids live on
    EXPECT_EQ(s.room(), c.want_room) << c.room << "/" << c.after;
    EXPECT_EQ(s.live(), c.after);
    EXPECT_TRUE(s.dirty().empty());
    if (c.want_room != c.room) {
      EXPECT_EQ(s.free_count(), 0u);
      // Slots are 0 .. live-1 and every flat node names its record.
      std::vector<bool> seen(c.after, false);
      for (auto& [id, slot] : s.ids()) {
        ASSERT_LT(slot, c.after);
        seen[slot] = true;
        EXPECT_EQ(f.slots.at(s.flat_index(slot)), slot);
      }
      for (bool b : seen) EXPECT_TRUE(b);
      for (std::uint32_t i = 0; i < s.node(f.slots[0]).child_count(); ++i)
        EXPECT_EQ(s.child(f.slots[0], i), f.slots[i + 1]);
    }
  }
}

TEST(LayoutStoreCompaction, HeldIndexFollowsItsRecord) {
  LayoutStore s = LayoutStore::with_capacity(80);
  std::vector<Spec> kids;
  for (NodeId i = 2; i <= 80; ++i) kids.push_back(leaf(i, 1));
  testing::commit(s, row(1, kids));
  s.begin_commit();
  testing::Flattened f;
  testing::sync(s, row(500, {leaf(501, 1), leaf(502, 1)}), f, kNoIndex);
  s.release_unclaimed();
  std::uint32_t held = f.slots[2];
  std::uint32_t none = kNoIndex;
  std::vector<std::uint32_t> slots = f.slots;
  s.compact(held, [&](std::uint32_t flat, std::uint32_t slot) { slots.at(flat) = slot; });
  EXPECT_EQ(held, slots[2]);
  s.compact(none, [](std::uint32_t, std::uint32_t) {});
  EXPECT_EQ(none, kNoIndex);
}

TEST(LayoutStoreRekey, MovedSubtreeKeepsItsLayoutNodes) {
  LayoutStore s = LayoutStore::with_capacity(32);
  testing::Flattened f = testing::commit(s, row(1, {row(2, {leaf(3, 4)}), leaf(7, 9)}));
  lay_out(s, f.slots[0]);
  const float width_before = s.node(f.slots[2]).layout.width;
  // The subtree 2 > 3 moves under the new ids 20 > 7; the node that held id 7 until
  // now gives its slot up.
  s.begin_commit();
  const std::uint64_t held_before = s.held();
  std::vector<NodeId> prev_ids = {2, 3};
  std::vector<std::uint32_t> prev_slots = {f.slots[1], f.slots[2]};
  std::vector<NodeId> new_ids = {20, 7};
  s.rekey_range(prev_ids, prev_slots, new_ids, 1);
  EXPECT_EQ(s.ids().at(20), f.slots[1]);
  EXPECT_EQ(s.ids().at(7), f.slots[2]);
  EXPECT_EQ(s.free_count(), 1u);  // id 7's old slot released
  EXPECT_EQ(s.held(), held_before - 1);
  EXPECT_EQ(s.flat_index(f.slots[2]), 2u);
  EXPECT_EQ(s.node(f.slots[2]).layout.width, width_before);
  EXPECT_EQ(s.node(f.slots[1]).child_count(), 1u);
  EXPECT_EQ(s.child(f.slots[1], 0), f.slots[2]);
}

// Reused at its old path, a subtree keeps its ids and slots; its records move to
// their new flat places and its children come over from the last commit.
TEST(LayoutStoreRekey, ASubtreeKeepingItsIdsKeepsItsSlots) {
  LayoutStore s = LayoutStore::with_capacity(32);
  const testing::Flattened f = testing::commit(s, row(1, {leaf(9, 2), row(2, {leaf(3, 4), leaf(4, 5)})}));
  lay_out(s, f.slots[0]);
  const float width_before = s.node(f.slots[3]).layout.width;
  s.begin_commit();
  const std::uint64_t held_before = s.held();
  const std::vector<NodeId> ids = {2, 3, 4};
  const std::vector<std::uint32_t> slots = {f.slots[2], f.slots[3], f.slots[4]};
  s.rekey_range(ids, slots, ids, 1);  // node 9 is gone: the subtree now starts at flat index 1
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(s.ids().at(ids[i]), slots[i]) << "id " << ids[i];
    EXPECT_EQ(s.flat_index(slots[i]), 1 + i) << "id " << ids[i];
  }
  EXPECT_EQ(s.ids().at(9), f.slots[1]);  // not visited yet, still held
  EXPECT_EQ(s.held(), held_before);
  EXPECT_EQ(s.assigned(), 3u);
  EXPECT_EQ(s.free_count(), 0u);
  ASSERT_EQ(s.node(slots[0]).child_count(), 2u);
  EXPECT_EQ(s.child(slots[0], 0), slots[1]);
  EXPECT_EQ(s.child(slots[0], 1), slots[2]);
  EXPECT_EQ(s.node(slots[1]).layout.width, width_before);
  // A later upsert of a reused node finds it by its hint and by its id alike.
  EXPECT_EQ(s.upsert(4, 3, style::Style(), Measure{}, s.scratch_height(), false, slots[2]).slot, slots[2]);
  EXPECT_EQ(s.upsert(3, 2, style::Style(), Measure{}, s.scratch_height(), false).slot, slots[1]);
}

// Memo reuse claims a kept node's record only while its id owns it, no node of the
// commit took it yet and it is not dirty; a claim carries the record's children over.
TEST(LayoutStoreClaim, OnlyAFreeOwnedCleanRecordIsClaimed) {
  struct Case {
    std::string name;
    NodeId id;
    std::uint32_t node;  // flat index in the first commit whose slot is asked for; 9: beyond the store
    bool claimed_before = false;
    bool dirty = false;
    bool claimable;
  };
  const std::vector<Case> cases = {
      {.name = "owned and free", .id = 2, .node = 2, .claimable = true},
      {.name = "another id's", .id = 3, .node = 2, .claimable = false},
      {.name = "claimed already", .id = 2, .node = 2, .claimed_before = true, .claimable = false},
      {.name = "dirty", .id = 2, .node = 2, .dirty = true, .claimable = false},
      {.name = "beyond the store", .id = 2, .node = 9, .claimable = false},
  };
  for (const Case& c : cases) {
    LayoutStore s = LayoutStore::with_capacity(32);
    const testing::Flattened f = testing::commit(s, row(1, {leaf(9, 2), row(2, {leaf(3, 4), leaf(4, 5)})}));
    std::uint32_t root = f.slots[0];
    s.compact(root, [](std::uint32_t, std::uint32_t) {});  // the first commit's dirty marks cleared
    s.begin_commit();
    const std::uint32_t slot = c.node < f.slots.size() ? f.slots[c.node] : 99;
    if (c.claimed_before) s.claim(slot, 0);
    if (c.dirty) s.set_style(slot, style::Style());
    EXPECT_EQ(s.claimable(c.id, slot), c.claimable) << c.name;
    if (!c.claimable) continue;
    s.claim(slot, 1);
    EXPECT_FALSE(s.claimable(c.id, slot)) << c.name;
    EXPECT_EQ(s.flat_index(slot), 1u) << c.name;
    EXPECT_EQ(s.assigned(), 1u) << c.name;
    ASSERT_EQ(s.node(slot).child_count(), 2u) << c.name;
    EXPECT_EQ(s.child(slot, 0), f.slots[3]) << c.name;
    EXPECT_EQ(s.child(slot, 1), f.slots[4]) << c.name;
  }
}

// A claim of a whole range admits what the per-node question admits, and its claims
// leave the store as the per-node claims do: the same flat indices, the same children
// carried over, the same count of records assigned. Claims tested one at a time end
// alike, and those given back after a refusal leave the store as it was.
TEST(LayoutStoreClaim, ARangeClaimAnswersAsThePerNodeClaims) {
  // Flat order: 1 [9, 2 [3, 4], 5 [6]]; ids are the flat index plus one, but for 9.
  const Spec tree = row(1, {leaf(9, 2), row(2, {leaf(3, 4), leaf(4, 5)}), row(5, {leaf(6, 1)})});
  const std::vector<NodeId> ids = {1, 9, 2, 3, 4, 5, 6};
  struct Case {
    std::string name;
    std::uint32_t first, count;                          // the flat range claimed
    std::optional<std::uint32_t> claimed_before, dirty;  // flat indices
    NodeId wrong_id = 0;                                 // asked for the range's first node instead of its own
  };
  const std::vector<Case> cases = {
      {.name = "the whole tree", .first = 0, .count = 7},
      {.name = "a subtree with two children", .first = 2, .count = 3},
      {.name = "a subtree with one child", .first = 5, .count = 2},
      {.name = "a leaf", .first = 1, .count = 1},
      {.name = "one node claimed before", .first = 2, .count = 3, .claimed_before = 3},
      {.name = "one node dirty", .first = 2, .count = 3, .dirty = 4},
      {.name = "another id", .first = 5, .count = 2, .wrong_id = 3},
  };
  for (const Case& c : cases) {
    // Two stores made alike: one claims node by node, the other the range.
    LayoutStore per_node = LayoutStore::with_capacity(32);
    LayoutStore ranged = LayoutStore::with_capacity(32);
    const testing::Flattened f = testing::commit(per_node, tree);
    ASSERT_EQ(testing::commit(ranged, tree).slots, f.slots) << c.name;
    for (LayoutStore* s : {&per_node, &ranged}) {
      std::uint32_t root = f.slots[0];
      s->compact(root, [](std::uint32_t, std::uint32_t) {});
      s->begin_commit();
      if (c.claimed_before) s->claim(f.slots[*c.claimed_before], 0);
      if (c.dirty) s->set_style(f.slots[*c.dirty], style::Style());
    }
    const auto id_at = [&](std::uint32_t i) { return i == c.first && c.wrong_id != 0 ? c.wrong_id : ids[i]; };
    bool each = true;
    for (std::uint32_t i = c.first; i < c.first + c.count; ++i) each = each && per_node.claimable(id_at(i), f.slots[i]);
    constexpr std::uint32_t kAt = 20;  // where the range lands in the new list
    // A third store claims node by node as each is tested, with room for the range or
    // none (the children list then grows); a refused node gives the claims back.
    const auto made_alike = [&] {
      LayoutStore s = LayoutStore::with_capacity(32);
      EXPECT_EQ(testing::commit(s, tree).slots, f.slots) << c.name;
      std::uint32_t root = f.slots[0];
      s.compact(root, [](std::uint32_t, std::uint32_t) {});
      s.begin_commit();
      if (c.claimed_before) s.claim(f.slots[*c.claimed_before], 0);
      if (c.dirty) s.set_style(f.slots[*c.dirty], style::Style());
      return s;
    };
    std::vector<LayoutStore> checked;
    for (const std::uint32_t room : {c.count, 0u}) {
      LayoutStore& s = checked.emplace_back(made_alike());
      RangeClaim one(s);
      one.open_checked(room);
      std::vector<std::uint32_t> kept;
      for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
        std::uint32_t first_child = 0;
        if (!one.claim_if_admitted(id_at(i), f.slots[i], kAt + i, first_child)) break;
        kept.push_back(first_child);
      }
      EXPECT_EQ(kept.size() == c.count, each) << c.name << " room " << room;
      if (kept.size() == c.count) {
        one.close();
        continue;
      }
      for (std::size_t k = kept.size(); k-- > 0;) one.give_back(f.slots[c.first + k], kept[k]);
      one.abandon();
      // As the store that claimed nothing, to its children list's end.
      EXPECT_EQ(s.assigned(), per_node.assigned()) << c.name;
      for (std::uint32_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(s.flat_index(f.slots[i]), per_node.flat_index(f.slots[i])) << c.name << " node " << i;
        EXPECT_EQ(s.node(f.slots[i]).first_child, per_node.node(f.slots[i]).first_child) << c.name << " node " << i;
      }
      LayoutStore untouched = made_alike();
      s.claim(f.slots[0], 0);
      untouched.claim(f.slots[0], 0);
      EXPECT_EQ(s.node(f.slots[0]).first_child, untouched.node(f.slots[0]).first_child) << c.name;
    }
    RangeClaim claim(ranged);
    std::uint64_t children = 0;
    bool all = true;
    for (std::uint32_t i = c.first; i < c.first + c.count; ++i)
      all = all && claim.admits(id_at(i), f.slots[i], children);
    EXPECT_EQ(all, each) << c.name;
    if (!all) continue;
    for (std::uint32_t i = c.first; i < c.first + c.count; ++i) per_node.claim(f.slots[i], kAt + i);
    claim.open(children);
    for (std::uint32_t i = c.first; i < c.first + c.count; ++i) claim.claim(f.slots[i], kAt + i);
    claim.close();
    EXPECT_EQ(ranged.assigned(), per_node.assigned()) << c.name;
    for (std::uint32_t i = 0; i < ids.size(); ++i) {
      const std::uint32_t slot = f.slots[i];
      EXPECT_EQ(ranged.flat_index(slot), per_node.flat_index(slot)) << c.name << " node " << i;
      if (i < c.first || i >= c.first + c.count) continue;
      ASSERT_EQ(ranged.node(slot).child_count(), per_node.node(slot).child_count()) << c.name << " node " << i;
      for (std::uint32_t k = 0; k < per_node.node(slot).child_count(); ++k)
        EXPECT_EQ(ranged.child(slot, k), per_node.child(slot, k)) << c.name << " node " << i;
    }
    for (const LayoutStore& s : checked) {
      EXPECT_EQ(s.assigned(), per_node.assigned()) << c.name;
      for (std::uint32_t i = 0; i < ids.size(); ++i) {
        const std::uint32_t slot = f.slots[i];
        EXPECT_EQ(s.flat_index(slot), per_node.flat_index(slot)) << c.name << " node " << i;
        if (i < c.first || i >= c.first + c.count) continue;
        ASSERT_EQ(s.node(slot).child_count(), per_node.node(slot).child_count()) << c.name << " node " << i;
        for (std::uint32_t k = 0; k < per_node.node(slot).child_count(); ++k)
          EXPECT_EQ(s.child(slot, k), per_node.child(slot, k)) << c.name << " node " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kelp_layout::store

namespace kelp_layout::store {
namespace {

TEST(LayoutStoreUpsert, AnswersAndForce) {
  LayoutStore s = LayoutStore::with_capacity(8);
  s.begin_commit();
  EXPECT_TRUE(s.upsert(5, 0, style::Style(), 0, false));  // new
  std::uint32_t none = kNoIndex;
  s.compact(none, [](std::uint32_t, std::uint32_t) {});
  std::uint32_t slot = s.ids().at(5);
  auto fill = [&] {
    testing::BoxText text;
    tree::LayoutTree t(s, &text);
    t.compute_root(slot, {box_layout::AvailableSpace::definite(100), box_layout::AvailableSpace::definite(100)});
  };
  fill();
  s.begin_commit();
  EXPECT_FALSE(s.upsert(5, 0, style::Style(), 0, false));  // same style, same children
  EXPECT_FALSE(s.node(slot).cache.is_empty());
  EXPECT_TRUE(s.upsert(5, 0, style::Style(), 0, true));  // forced: cache cleared, not dirty
  EXPECT_TRUE(s.node(slot).cache.is_empty());
  EXPECT_FALSE(s.node(slot).listed());
  style::Style wider;
  style::build_width(wider, Length::points(4));
  EXPECT_TRUE(s.upsert(5, 0, std::move(wider), 0, false));
  EXPECT_TRUE(s.node(slot).listed());
  EXPECT_EQ(s.assigned(), 1u);  // visited three times, counted once
}

// A hint is the slot the node had last commit; the store takes it only while the id
// still owns it, and otherwise answers as if no hint had been given.
TEST(LayoutStoreUpsert, AHintIsTakenOnlyWhileItsIdOwnsTheSlot) {
  struct HintCase {
    std::string name;
    bool drop_four;         // the second commit no longer has node 4, freeing its slot
    bool rekey_two;         // node 2's record moved to id 20 in this commit
    NodeId id;
    std::uint32_t hint_of;  // flat index in the first commit whose slot is the hint; 9: beyond the store
    std::optional<std::uint32_t> want_of;  // flat index whose slot the node takes; none: a slot of its own
  };
  const std::vector<HintCase> cases = {
      {"its own slot", false, false, 2, 1, 1},
      {"another live node's slot", false, false, 2, 2, 1},
      {"beyond the store", false, false, 2, 9, 1},
      {"a new id given a live slot", false, false, 40, 1, std::nullopt},
      {"a freed slot, for a live id", true, false, 2, 3, 1},
      {"a freed slot, for the id that had it", true, false, 4, 3, std::nullopt},
      {"a slot moved to another id", false, true, 2, 1, std::nullopt},
  };
  const Spec base = row(1, {leaf(2, 1), leaf(3, 1), leaf(4, 1)});
  for (const HintCase& c : cases) {
    LayoutStore s = LayoutStore::with_capacity(32);
    const testing::Flattened first = testing::commit(s, base);
    testing::commit(s, c.drop_four ? row(1, {leaf(2, 1), leaf(3, 1)}) : base);
    s.begin_commit();
    if (c.rekey_two) {
      const std::vector<NodeId> prev_ids = {2}, new_ids = {20};
      const std::vector<std::uint32_t> prev_slots = {first.slots[1]};
      s.rekey_range(prev_ids, prev_slots, new_ids, 0);
    }
    std::map<NodeId, std::uint32_t> others(s.ids().begin(), s.ids().end());
    others.erase(c.id);
    const std::uint32_t hint = c.hint_of < first.slots.size() ? first.slots[c.hint_of] : 1000;
    const UpsertResult r = s.upsert(c.id, 0, style::Style(), Measure{}, s.scratch_height(), false, hint);
    if (c.want_of) {
      EXPECT_EQ(r.slot, first.slots[*c.want_of]) << c.name;
    }
    EXPECT_EQ(s.ids().at(c.id), r.slot) << c.name;
    for (const auto& [id, slot] : others) {
      EXPECT_EQ(s.ids().at(id), slot) << c.name << ": id " << id << " lost its slot";
      EXPECT_NE(slot, r.slot) << c.name << ": id " << id << " shares the slot";
    }
  }
}

}  // namespace
}  // namespace kelp_layout::store

namespace kelp_layout::store {
namespace {

TEST(LayoutStoreDeathTest, BrokenInvariantsStopTheProgram) {
  EXPECT_DEATH(
      {
        LayoutStore s = LayoutStore::with_capacity(4);
        s.set_style(3, style::Style());
      },
      "layout store: slot out of range");
  EXPECT_DEATH(
      {
        LayoutStore s = LayoutStore::with_capacity(4);
        s.begin_commit();
        s.upsert(1, 0, style::Style(), Measure{}, 2, false);
      },
      "layout store: children start beyond the scratch list");
  EXPECT_DEATH(
      {
        LayoutStore s = LayoutStore::with_capacity(4);
        s.begin_commit();
        s.claim(0, 0);
      },
      "layout store: slot out of range");
}

}  // namespace
}  // namespace kelp_layout::store
