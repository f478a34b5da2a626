#include "kelp/commit/memo_take.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/commit/node_context.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/retained.h"
#include "kelp/el/control.h"
#include "kelp/el/el.h"
#include "kelp/el/handlers.h"
#include "kelp/el/visual.h"
#include "kelp/text/para.h"

namespace kelp::commit::memo_reuse {
namespace {

using el::El;
using kelp_layout::store::kNoIndex;
using kelp_layout::store::LayoutStore;
using kelp_layout::store::RangeClaim;

constexpr std::uint64_t kCard = 9;

// A memoised card of a titled list: its rows hold texts, one row has a visual record.
El card() {
  std::vector<El> rows{El::text("title")};
  for (int r = 0; r < 3; ++r) rows.push_back(El::group().key("r" + std::to_string(r)).child(El::text("row")));
  rows.push_back(El::group().key("labelled").label("a label").child(El::text("x")));
  El built = El::column().key("card").shared_children(
      el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(rows)}));
  auto handle = std::make_shared<const el::MemoHandle>(el::MemoHandle{.key = kCard, .valid = true, .element = built});
  return std::move(built).memo(std::move(handle));
}

// A window after one commit of two groups and the card, opened for the next commit; the
// nodes carry layout values and flags of their own, and the labelled row a text layout,
// so that a change to any of them shows.
struct Window {
  Retained r;
  std::uint32_t first = 0;
  std::uint32_t end = 0;

  Window() {
    const El view =
        El::group().key("kelp-frame").child(El::column().child(El::group()).child(El::group()).child(card()));
    install(r, flatten_root(r, El(view), 1.0f, {}));
    const PlacementEntry& placed = r.memo_table->placements.at(kCard);
    first = placed.first;
    end = placed.first + placed.count;
    for (std::uint32_t i = 0; i < r.list.size(); ++i) {
      FlatNode& n = r.list[i];
      const auto f = static_cast<float>(i);
      n.rect = {f, f + 1, f + 2, f + 3};
      n.frame = {f, 2 * f, 3, 4};
      n.insets = {.left = f, .top = 1, .right = 2, .bottom = 3};
      n.quiet_entry = i % 2 == 1;
      if (n.visual) visual_mut(n).text_layout = Rc<text::ParaLayout>::make(text::ParaLayout{});
    }
    r.store.begin_commit();
  }
};

// Every plain value of a node, and which records it holds.
std::string shape(const FlatNode& n) {
  std::ostringstream o;
  o << (n.parent ? static_cast<std::int64_t>(*n.parent) : -1) << " " << n.key_path << " " << n.key.value_or("-") << " "
    << n.role.view() << " " << n.id << " slot " << n.layout_slot << " rect " << n.rect.x0 << "," << n.rect.y0 << ","
    << n.rect.x1 << "," << n.rect.y1 << " frame " << n.frame.x << "," << n.frame.y << "," << n.frame.width << ","
    << n.frame.height << " insets " << n.insets.left << "," << n.insets.top << " " << n.spring_duration << " "
    << n.spring_bounce << " " << n.scale << " " << n.loop_rate << " " << int{n.mark} << int{n.mark_b}
    << static_cast<int>(n.presence_mode) << " flags " << n.instant << n.streaming << n.growth_hold << n.inert
    << n.hidden << n.pressable << n.pointer_target << n.scale_tracked << n.group_rest
    << n.quiet_entry << n.selection_scope << n.taken << n.secondary_mark << n.ime_target << " records " << bool{n.props}
    << bool{n.text} << bool{n.text_layout} << n.text_fit().has_value() << bool{n.edit} << bool{n.interaction}
    << bool{n.handlers} << bool{n.visual} << bool{n.context}
    << (n.visual && n.visual->text_layout ? " visual layout" : "");
  return o.str();
}

// The records `n` holds are those `from` held: the node was moved, not rebuilt.
void expect_records_of(const FlatNode& n, const FlatNode& from, const std::string& what) {
  EXPECT_EQ(n.props.get(), from.props.get()) << what;
  EXPECT_EQ(n.text.get(), from.text.get()) << what;
  EXPECT_EQ(n.text_layout.get(), from.text_layout.get()) << what;
  EXPECT_EQ(n.interaction.get(), from.interaction.get()) << what;
  EXPECT_EQ(n.handlers.get(), from.handlers.get()) << what;
  EXPECT_EQ(n.context.get(), from.context.get()) << what;
}

// What the store says of every slot: the node index claiming it, and its children.
std::vector<std::string> store_shape(const LayoutStore& store) {
  std::vector<std::string> slots;
  for (std::uint32_t slot = 0; slot < store.slot_count(); ++slot) {
    std::ostringstream o;
    const std::uint32_t at = store.flat_index(slot);
    o << slot << " at " << static_cast<std::int64_t>(at == kNoIndex ? -1 : at);
    if (at != kNoIndex) {
      o << " children";
      for (std::uint32_t c = 0; c < store.node(slot).child_count(); ++c) o << " " << store.child(slot, c);
    }
    slots.push_back(o.str());
  }
  return slots;
}

// Where the range lands in a new list that holds `ahead` nodes before it.
Landing landing_after(std::uint32_t ahead, bool quiet) {
  return Landing{.new_first = ahead,
                 .root_parent = ahead == 0 ? std::nullopt : std::optional<std::uint32_t>(ahead - 1),
                 .root_quiet_entry = quiet};
}

// The one pass against the two: the same new list, placeholders and layout records,
// wherever the range lands, and whether the new list has room reserved past its end (the
// pass then asks for the slots ahead) or grows as the range is taken.
TEST(MemoTake, TheOnePassTakesARangeAsTheTwoPassesDo) {
  struct Case {
    const char* what;
    int shift;  // how far the range moves
    bool quiet;
    std::uint32_t room;  // reserved past the nodes ahead of the range
  };
  const Case cases[] = {{"in place", 0, false, 0},        {"later", 5, true, 0},
                        {"earlier", -3, false, 0},        {"first", -4, true, 0},
                        {"in place, room", 0, false, 40}, {"later, room", 5, true, 12},
                        {"first, room", -4, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window one;
    Window two;
    const FlatList one_before = one.r.list;
    const FlatList two_before = two.r.list;
    ASSERT_EQ(one.first, 4u);
    const auto ahead = static_cast<std::uint32_t>(static_cast<int>(one.first) + c.shift);
    FlatList one_list(ahead);
    FlatList two_list(ahead);
    one_list.reserve(ahead + c.room);
    two_list.reserve(ahead + c.room);
    ASSERT_TRUE(
        take_if_available(one.r.list, one.first, one.end, landing_after(ahead, c.quiet), one.r.store, one_list));
    RangeClaim claim(two.r.store);
    std::uint64_t children = 0;
    ASSERT_TRUE(range_available(two.r.list, two.first, two.end, claim, children));
    claim.open(children);
    take_same_paths(two.r.list, two.first, two.end, landing_after(ahead, c.quiet), claim, two_list);

    ASSERT_EQ(one_list.size(), two_list.size());
    for (std::uint32_t i = 0; i < one_list.size(); ++i) {
      EXPECT_EQ(shape(one_list[i]), shape(two_list[i])) << "new " << i;
      if (i < ahead) continue;
      expect_records_of(one_list[i], one_before[one.first + i - ahead], "new " + std::to_string(i));
      expect_records_of(two_list[i], two_before[two.first + i - ahead], "new " + std::to_string(i));
    }
    for (std::uint32_t i = 0; i < one.r.list.size(); ++i) {
      EXPECT_EQ(shape(one.r.list[i]), shape(two.r.list[i])) << "previous " << i;
    }
    EXPECT_EQ(store_shape(one.r.store), store_shape(two.r.store));
    EXPECT_EQ(one.r.store.assigned(), two.r.store.assigned());
    EXPECT_EQ(one.r.store.assigned(), one.end - one.first);
    // The children list goes on where the range's claims ended, in both.
    const std::uint32_t root_slot = one.r.list[0].layout_slot;
    one.r.store.claim(root_slot, 0);
    two.r.store.claim(root_slot, 0);
    EXPECT_EQ(one.r.store.node(root_slot).first_child, two.r.store.node(root_slot).first_child);
  }
}

// A node refused anywhere in the range: both ways refuse it, and the one pass puts back
// what it had taken, leaving the lists and the store as they were.
TEST(MemoTake, ARefusedNodePutsTheTakenOnesBackAsTheyWere) {
  enum class Fault { taken, path_handed_over, record_claimed, record_dirty, other_owner, slot_beyond };
  struct Case {
    const char* what;
    std::uint32_t at;  // offset of the refused node in the range
    Fault fault;
  };
  const Case cases[] = {
      {"first node taken", 0, Fault::taken},
      {"middle node's path handed over", 3, Fault::path_handed_over},
      {"last node's record claimed", 9, Fault::record_claimed},
      {"a dirty record", 5, Fault::record_dirty},
      {"a record another id owns", 8, Fault::other_owner},
      {"a slot beyond the records", 1, Fault::slot_beyond},
  };
  const auto spoil = [](Window& w, const Case& c) {
    FlatNode& n = w.r.list[w.first + c.at];
    switch (c.fault) {
      case Fault::taken:
        n.taken = true;
        break;
      case Fault::path_handed_over:
        n.key_path.clear();
        break;
      case Fault::record_claimed:
        w.r.store.claim(n.layout_slot, 0);
        break;
      case Fault::record_dirty:
        w.r.store.set_style(n.layout_slot, {});
        break;
      case Fault::other_owner:
        n.id += 1000;
        break;
      case Fault::slot_beyond:
        n.layout_slot = 1'000'000;
        break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window one;
    Window two;
    ASSERT_EQ(one.end - one.first, 10u);
    spoil(one, c);
    spoil(two, c);
    const FlatList before = one.r.list;
    const std::vector<std::string> store_before = store_shape(one.r.store);
    std::vector<std::uint32_t> first_children;
    for (std::uint32_t slot = 0; slot < one.r.store.slot_count(); ++slot) {
      first_children.push_back(one.r.store.node(slot).first_child);
    }
    const std::uint64_t assigned = one.r.store.assigned();

    FlatList list(2);
    EXPECT_FALSE(take_if_available(one.r.list, one.first, one.end, landing_after(2, true), one.r.store, list));
    RangeClaim claim(two.r.store);
    std::uint64_t children = 0;
    EXPECT_FALSE(range_available(two.r.list, two.first, two.end, claim, children));

    EXPECT_EQ(list.size(), 2u);
    ASSERT_EQ(one.r.list.size(), before.size());
    for (std::uint32_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(shape(one.r.list[i]), shape(before[i])) << i;
      expect_records_of(one.r.list[i], before[i], std::to_string(i));
      EXPECT_EQ(one.r.list[i].visual.get(), before[i].visual.get()) << i;
    }
    EXPECT_EQ(store_shape(one.r.store), store_before);
    for (std::uint32_t slot = 0; slot < one.r.store.slot_count(); ++slot) {
      EXPECT_EQ(one.r.store.node(slot).first_child, first_children[slot]) << slot;
    }
    EXPECT_EQ(one.r.store.assigned(), assigned);
    // The children list ends where it did: the next claim lands where the untouched
    // store's does.
    const std::uint32_t root_slot = one.r.list[0].layout_slot;
    one.r.store.claim(root_slot, 0);
    two.r.store.claim(root_slot, 0);
    EXPECT_EQ(one.r.store.node(root_slot).first_child, two.r.store.node(root_slot).first_child);
  }
}

}  // namespace
}  // namespace kelp::commit::memo_reuse
