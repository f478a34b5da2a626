#include "kelp/commit/memo_take.h"

#include <span>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit {

// Defined beside its busiest callers, the takeovers of a reused range, whose loops take
// it in: there its stores follow the move's own with no call between them.
// In place: the move took the records (a moved record reference is left empty) and the
// strings, so only what a move copies is set back, which costs a fraction of building
// a fresh node and moving it in. The plain values are written as the constants a fresh
// node holds (the placeholder test compares each with a fresh node's): read from a
// fresh node, each cost a load besides its store, and the stores could not be merged.
void leave_placeholder(FlatNode& moved_from) {
  static_assert(sizeof(FlatNode) == 224, "a member added to the flat node is set back here too");
  FlatNode& p = moved_from;
  p.key_path.clear();
  p.key.reset();
  p.role = "group";
  p.text_made = {};
  p.spring_duration = 0.3f;
  p.spring_bounce = 0.0f;
  p.scale = 1.0f;
  p.loop_rate = 1.0f;
  p.mark = 0;
  p.instant = false;
  p.streaming = false;
  p.growth_hold = false;
  p.inert = false;
  p.hidden = false;
  p.pressable = false;
  p.pointer_target = false;
  p.scale_tracked = false;
  p.group_rest = false;
  p.quiet_entry = false;
  p.selection_scope = false;
  p.mark_b = 0;
  p.taken = true;
  p.presence_mode = PresenceMode::own;
  p.secondary_mark = false;
  p.ime_target = false;
}

}  // namespace kelp::commit

namespace kelp::commit::memo_reuse {
namespace {

using kelp_layout::store::LayoutStore;
using kelp_layout::store::RangeClaim;

// The node as it enters the new list at `new_index`: it claims its layout record, and a
// node below the root keeps its parent shifted by as much as the range moved.
[[gnu::always_inline]] inline void settle_taken(FlatNode& node, std::uint32_t new_index, std::uint32_t shift,
                                                RangeClaim& claim) {
  claim.claim(node.layout_slot, new_index);
  if (node.parent) *node.parent += shift;  // modulo 2^32: the shift may be negative
  node.quiet_entry = false;
  reset_for_new_list(node);
}

// The root of a taken range hangs under the new parent.
void settle_root(const Landing& at, FlatList& list) {
  FlatNode& root = list[at.new_first];
  root.parent = at.root_parent;
  root.quiet_entry = at.root_quiet_entry;
}

// What a node taken in the one pass gives up that its placeholder does not keep.
struct Kept {
  std::uint32_t first_child = 0;  // its layout record's child range before the claim
  bool quiet_entry = false;
};

// Kept per thread, so that a takeover takes no heap block once they have grown to the
// largest range; nothing a takeover calls takes over again.
struct TakeScratch {
  std::vector<Kept> kept;
  std::vector<std::uint32_t> visuals;  // new indices of taken nodes with a visual record
};

TakeScratch& take_scratch() {
  thread_local TakeScratch scratch;
  return scratch;
}

// Puts the `count` nodes taken from `s` on back, the latest first, as they were before
// the one pass took them: the placeholder kept the parent and the layout values.
[[gnu::noinline]] void put_back(FlatList& previous, std::uint32_t s, std::uint32_t count, std::span<const Kept> kept,
                                RangeClaim& claim, FlatList& list) {
  for (std::uint32_t k = count; k-- > 0;) {
    FlatNode& old_node = previous[s + k];
    FlatNode& moved = list.back();
    claim.give_back(moved.layout_slot, kept[k].first_child);
    moved.parent = old_node.parent;
    moved.rect = old_node.rect;
    moved.frame = old_node.frame;
    moved.insets = old_node.insets;
    moved.quiet_entry = kept[k].quiet_entry;
    old_node = std::move(moved);
    list.pop_back();
  }
  claim.abandon();
}

}  // namespace

// Out of line: in a function of its own the loop keeps the claim's tables in registers.
[[gnu::noinline]] bool range_available(const FlatList& previous, std::uint32_t start, std::uint32_t end,
                                       const RangeClaim claim, std::uint64_t& children) {
  std::uint64_t count = 0;
  for (std::uint32_t i = start; i < end; ++i) {
    const FlatNode& n = previous[i];
    if (n.taken || n.key_path.empty() || !claim.admits(n.id, n.layout_slot, count)) return false;
  }
  children = count;
  return true;
}

// One node at a time from old to new, so that each is read and written while it is at
// hand: the node enters the new list, the old one is left as the placeholder that keeps
// what the rest of the commit reads of it. Out of line, so that the loop keeps its values
// in registers; the claim is the loop's own copy, which no store through a node can reach.
[[gnu::noinline]] void take_same_paths(FlatList& previous, std::uint32_t s, std::uint32_t e, const Landing& at,
                                       RangeClaim claim, FlatList& list) {
  const std::uint32_t shift = at.new_first - s;
  // One loop for each way, so that neither tests the way for every node; the placeholder
  // a moved node leaves is marked taken already.
  if (at.move) {
    for (std::uint32_t i = s; i < e; ++i) {
      FlatNode& old_node = previous[i];
      FlatNode& node = list.emplace_back(std::move(old_node));
      leave_placeholder(old_node);
      settle_taken(node, i + shift, shift, claim);
    }
  } else {
    for (std::uint32_t i = s; i < e; ++i) {
      FlatNode& old_node = previous[i];
      FlatNode& node = list.emplace_back(old_node);
      old_node.taken = true;
      settle_taken(node, i + shift, shift, claim);
    }
  }
  claim.close();
  settle_root(at, list);
}

namespace {

// What the one pass took before it stopped: `count` nodes, claimed in `claim`.
struct Taken {
  RangeClaim claim;
  std::uint32_t count = 0;
};

// Each taken node reads its whole record, writes a whole record at the end of the new
// list (a spare list last touched a frame ago) and reads its layout record: the lines of
// the node a few ahead are asked for, the new list's with the intent to write, so that
// their misses overlap the moves between. The nodes lie end to end, so a node's last line
// is the next one's first: its first five lines are enough. The layout record's slot is
// read from a node asked for half as far ahead.
constexpr std::uint32_t kTakeAhead = 8;

// `to_index` is the index in `list` the node `i` lands at; the list's room past its end
// was allocated by its reserve, and a node beyond the `room` it had is not asked for.
[[gnu::always_inline]] inline void prefetch_ahead(const FlatList& previous, std::uint32_t i, std::uint32_t e,
                                                  const FlatList& list, std::size_t to_index, std::size_t room,
                                                  const RangeClaim& claim) {
  if (i + kTakeAhead < e) {
    const auto* from = reinterpret_cast<const char*>(&previous[i + kTakeAhead]);
    for (std::size_t offset = 0; offset < sizeof(FlatNode); offset += 64) __builtin_prefetch(from + offset);
  }
  if (to_index + kTakeAhead < room) {
    const auto* to = reinterpret_cast<const char*>(list.data() + to_index + kTakeAhead);
    for (std::size_t offset = 0; offset < sizeof(FlatNode); offset += 64) __builtin_prefetch(to + offset, 1);
  }
  if (i + kTakeAhead / 2 < e) claim.prefetch(previous[i + kTakeAhead / 2].layout_slot);
}

// The one pass's loop, out of line with the claim as its own copy so that the claim's
// values stay in registers: no store through a node can reach them.
[[gnu::noinline]] Taken take_while_admitted(FlatList& previous, std::uint32_t s, std::uint32_t e, std::uint32_t shift,
                                            RangeClaim claim, FlatList& list, Kept* kept,
                                            std::vector<std::uint32_t>& visuals) {
  const std::size_t room = list.capacity();  // it only grows
  for (std::uint32_t i = s; i < e; ++i) {
    prefetch_ahead(previous, i, e, list, i + shift, room, claim);
    FlatNode& old_node = previous[i];
    Kept& k = kept[i - s];
    if (old_node.taken || old_node.key_path.empty() ||
        !claim.claim_if_admitted(old_node.id, old_node.layout_slot, i + shift, k.first_child)) {
      return {claim, i - s};
    }
    FlatNode& node = list.emplace_back(std::move(old_node));
    leave_placeholder(old_node);
    k.quiet_entry = node.quiet_entry;
    if (node.parent) *node.parent += shift;  // modulo 2^32: the shift may be negative
    node.quiet_entry = false;
    node.rect = {};
    node.frame = {};
    node.insets = {};
    if (node.visual) visuals.push_back(i + shift);
  }
  return {claim, e - s};
}

}  // namespace

// A range is seldom refused, and the two passes read each node's record (several lines
// of it) and its layout record twice, the second time after the rest of the range had
// pushed them out of the cache. The visual records' text layouts are cleared only once
// the range is taken: that change could not be put back.
bool take_if_available(FlatList& previous, std::uint32_t s, std::uint32_t e, const Landing& at, LayoutStore& store,
                       FlatList& list) {
  RangeClaim opened(store);
  opened.open_checked(e - s);
  TakeScratch& scratch = take_scratch();
  scratch.kept.resize(e - s);
  scratch.visuals.clear();
  Taken taken =
      take_while_admitted(previous, s, e, at.new_first - s, opened, list, scratch.kept.data(), scratch.visuals);
  if (taken.count < e - s) {
    put_back(previous, s, taken.count, scratch.kept, taken.claim, list);
    return false;
  }
  for (const std::uint32_t i : scratch.visuals) el::clear_text_layout(list[i].visual);
  taken.claim.close();
  settle_root(at, list);
  return true;
}

}  // namespace kelp::commit::memo_reuse
