// The scroll container around a following stack, after the stack's rows: what rows
// gave up at once comes off its offset, folding it cannot absorb by scrolling is
// scaled down, and a row that keeps growing keeps the row after it in place.

#include <algorithm>
#include <cmath>

#include "kelp/commit/apply/landing_hold.h"
#include "kelp/commit/apply/motion/follow_stacks.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using runtime::scroll::ScrollFollower;
using runtime::scroll_requests::ScrollRequest;

constexpr float kMinScale = 1e-4f;
constexpr float kRoomless = 1.0f;  // remaining folds up to this need no scaling

// Null when there is no container, no scroll states at all, or no state for this container;
// callers test for that.
commit::scroll_requests::ContainerScroll* state_of(const FollowInputs& in, std::optional<std::uint32_t> c) {
  if (!c || !in.scrolls) return nullptr;
  const auto s = in.scrolls->find(in.plan.new_nodes[*c].id);
  return s == in.scrolls->end() ? nullptr : &s->second;
}

// Offset and target move together, so a running scroll keeps its remaining distance: 100 heading
// for 160 with a hold of 25 becomes 75 heading for 135. Both stop at 0, where that distance can
// change.
void compensate(commit::scroll_requests::ContainerScroll& s, float hold) {
  const double h = hold;
  s.y.offset = std::max(s.y.offset - h, 0.0);
  if (s.y.target) s.y.target = std::max(*s.y.target - h, 0.0);
}

void fold_fraction(commit::scroll_requests::ContainerScroll& s, const std::vector<ShrinkingRow>& shrinking,
                   RowFollowers& followers) {
  float deltas = 0, remaining = 0;
  for (const ShrinkingRow& e : shrinking) {
    deltas += e.delta;
    const auto f = followers.find(e.id);
    // The value is read after the hold was taken, so only the part of the shrink still to be
    // animated counts.
    if (f != followers.end()) remaining += f->second.value - f->second.target;
  }
  // Room is the way the container still has to scroll, less what rows already dropped; without a
  // scroll target it is zero or negative.
  const float room = static_cast<float>(s.y.target.value_or(s.y.offset) - s.y.offset) - deltas;
  if (!(remaining > kRoomless) || !(room < remaining)) return;
  // A scroll from 100 to 130 with deltas of 10 leaves room 20; against 40 still to fold, the
  // factor is 0.5. Without room it is 1. When the room covers the whole fold, the early return
  // leaves the factor unset.
  const float factor = 1.0f - std::max(room, 0.0f) / remaining;
  for (const ShrinkingRow& e : shrinking)
    if (const auto f = followers.find(e.id); f != followers.end()) f->second.fold_factor = factor;
}

// The pending requests of viewport `c` whose element lies before node `end`.
void drop_requests_before(std::vector<ScrollRequest>& requests, const std::string& viewport, std::uint64_t end,
                          const ListIndex& index) {
  std::erase_if(requests, [&](const ScrollRequest& q) {
    if (q.container != viewport) return false;
    const auto at = index.new_paths.find(q.target);
    // A request whose target is not in the new list is kept, since its position cannot be
    // compared.
    return at != index.new_paths.end() && at->second < end;
  });
}

// The row after the expanding row stays where the last paint drew it in the viewport.
void pin_next(std::uint64_t e, std::uint32_t c, const FollowInputs& in, const ListIndex& index) {
  const FlatList& nodes = in.plan.new_nodes;
  // `e` is the first node after the row's subtree; it may be past the end of the list or belong to
  // something outside the container.
  if (e >= nodes.size() || !nodes[e].key_path.starts_with(nodes[c].key_path)) return;
  const auto old_e = index.old_ids.find(nodes[e].id), old_c = index.old_ids.find(nodes[c].id);
  if (old_e == index.old_ids.end() || old_c == index.old_ids.end()) return;
  // The caller has already checked that a pending record exists and that the paint's rects match
  // the old list, so neither is tested again here.
  std::vector<ScrollRequest>& requests = in.pending->requests;
  // One request replaces all others of this viewport. A row drawn at 340 in a viewport at 100 is
  // asked to stay 240 below its top.
  std::erase_if(requests, [&](const ScrollRequest& q) { return q.container == nodes[c].key_path; });
  requests.push_back({.target = nodes[e].key_path,
                      .container = nodes[c].key_path,
                      .relative_top = in.paint->rects[old_e->second].y - in.paint->rects[old_c->second].y});
}

// How far below the viewport's top the row was drawn, in the viewport's own scale.
float drawn_offset(std::uint32_t d, std::uint32_t c, const FollowInputs& in, const ListIndex& index, bool painted) {
  if (!painted) return 0.0f;
  const FlatList& nodes = in.plan.new_nodes;
  const auto old_d = index.old_ids.find(nodes[d].id), old_c = index.old_ids.find(nodes[c].id);
  if (old_d == index.old_ids.end() || old_c == index.old_ids.end()) return 0.0f;
  if (old_c->second >= in.paint->scales.size()) return 0.0f;
  const float scale = in.paint->scales[old_c->second];
  if (!(scale > kMinScale)) return 0.0f;
  // A painted difference of 240 at scale 0.5 is 480 in the viewport's units; a row above the
  // viewport's top counts as 0.
  return std::max((in.paint->rects[old_d->second].y - in.paint->rects[old_c->second].y) / scale, 0.0f);
}

// The row grows at most until its bottom passes what was visible of it.
void bound_growth(ScrollFollower& f, float d) {
  const float v = f.value, g = f.target;
  const float c = f.ramp ? std::max(f.ramp->slope * v + f.ramp->intercept, 0.0f) : 0.0f;
  // With 20 shown, target 100, c 10 and d 4, the reach is 20 + 4 + 70 = 94, so the pivot is 94 and
  // not the full 100.
  const float reach = v + std::max(d + std::max(g - v - c, 0.0f), 0.0f);
  const float pivot = std::fmin(g, reach);
  const float diff = pivot - v;
  // The line runs from c at the shown extent to g - pivot at the pivot, in the example from 10 at
  // 20 to 6 at 94. For a tiny diff the quotient is unusable and the flat line below replaces it.
  const float slope = (g - pivot - c) / diff;
  const bool steep = diff > kLineFloor;
  f.ramp = runtime::scroll::SpeedLine{.intercept = steep ? c - v * slope : g - pivot, .slope = steep ? slope : 0.0f};
  f.pivot = pivot;
  f.distance = diff;
}

void expanding_rows(std::uint32_t s, const StackResults& results, RowFollowers& followers, const FollowInputs& in,
                    const ListIndex& index) {
  const FlatList& nodes = in.plan.new_nodes;
  const bool painted = in.paint && in.paint->valid && in.paint->rects.size() == in.plan.old_nodes.size();
  for (const ExpandingRow& entry : results.expanding) {
    const std::optional<std::uint32_t> c = vertical_container(nodes, s);
    if (!c) continue;
    const commit::scroll_requests::ContainerScroll* state = state_of(in, c);
    const bool follows_end = state && state->pinned;
    // Only a row that was folding before this commit, or one in a container pinned to its end, has
    // its growth bounded.
    if (!entry.folding && !follows_end) continue;
    const std::uint64_t e = subtree_end(nodes, entry.index);
    if (in.pending) {
      drop_requests_before(in.pending->requests, nodes[*c].key_path, e, index);
      // A container that follows its end must stay free to scroll, so the next row is pinned only
      // in the other case.
      if (!follows_end && painted) pin_next(e, *c, in, index);
    }
    const auto f = followers.find(nodes[entry.index].id);
    if (f == followers.end()) continue;
    bound_growth(f->second, drawn_offset(entry.index, *c, in, index, painted));
  }
}

}  // namespace

void adjust_scroll_container(std::uint32_t s, const StackResults& results, RowFollowers& followers,
                             const FollowInputs& in, const ListIndex& index) {
  const std::optional<std::uint32_t> c = vertical_container(in.plan.new_nodes, s);
  if (commit::scroll_requests::ContainerScroll* state = state_of(in, c)) {
    // Taken off before fold_fraction runs, because that measures its room from the corrected
    // offset and target.
    if (results.total_hold > 0) compensate(*state, results.total_hold);
    if (!results.shrinking.empty()) fold_fraction(*state, results.shrinking, followers);
  }
  // Runs even without a scroll state; growth is then bounded only for rows that were folding.
  expanding_rows(s, results, followers, in, index);
}

void follow_end_reveal(std::uint32_t s, std::span<const std::uint32_t> rows, const FollowInputs& in,
                       const ListIndex& index) {
  if (rows.empty() || !in.pending || in.pending->reveals.empty()) return;
  const FlatList& nodes = in.plan.new_nodes;
  const FlatNode& last = nodes[rows.back()];
  // A last row that was already in the old list means nothing was added at the end, so the reveal
  // keeps its target.
  if (index.old_ids.contains(last.id)) return;
  const std::optional<std::uint32_t> c = vertical_container(nodes, s);
  if (!c) return;
  const auto pinned = std::ranges::find_if(in.pending->reveals, [&](const runtime::scroll_requests::RevealRecord& r) {
    return r.bottom_pin && r.container == nodes[*c].key_path;
  });
  if (pinned == in.pending->reveals.end()) return;
  // The record is changed in place and keeps its container and bottom pin, so the next row added
  // at the end can move it on again.
  pinned->key = last.key_path;
  pinned->scope.reset();
}

}  // namespace kelp::commit::apply::motion
