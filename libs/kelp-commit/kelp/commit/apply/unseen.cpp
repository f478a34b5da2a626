/*
 * Marks the nodes of a new list whose motion nobody would see, by weighing where each one can
 * appear against what the last paint saw. unseen_marks leaves early when no node can qualify, then
 * walks the new list from parents to children, handing clip and scroll offsets down in a Reach
 * record. Both reach now and visibility then spread up to ancestors before the marks are settled.
 * The two checks at the end tell whether the old nodes survive in the new list.
 */
#include "kelp/commit/apply/unseen.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/apply/carried_gaps.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/scroll_room.h"
#include "kelp/el/clips.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply {
namespace {

constexpr float kReach = 32.0f;

struct Vec {
  float x = 0, y = 0;
};

// What a node hands to its children: the box they are clipped to and two sums of scroll offsets.
// Low edges subtract the larger sum and high edges the smaller, so a box covers both the raw and
// the clamped scroll position.
struct Reach {
  Vec clip_low, clip_high, high_offset, low_offset;
};

// NaN-tolerant min/max: a NaN on the left takes the other value.
float lo(float a, float b) { return std::isnan(a) ? b : std::min(a, b); }
float hi(float a, float b) { return std::isnan(a) ? b : std::max(a, b); }
// Clip bounds: a NaN rect value leaves the clip.
float clip_max(float clip, float v) { return std::isnan(v) ? clip : std::max(clip, v); }
float clip_min(float clip, float v) { return std::isnan(v) ? clip : std::min(clip, v); }

// True once an old node that was not seen is found in the new list outside every reused span. The
// index is requested at the first unseen node, as filling it has a cost.
bool needs_pass(const UnseenInputs& in, const std::vector<std::uint8_t>& seen) {
  const std::size_t n = std::min(in.old_nodes.size(), in.new_nodes.size());
  const IdMap* new_index = nullptr;
  for (std::size_t j = 0; j < n; ++j) {
    if (seen[j] == 1) continue;
    if (!new_index) new_index = &in.new_index();
    const auto it = new_index->find(in.old_nodes[j].id);
    if (it != new_index->end() && !in_span(in.spans, it->second)) return true;
  }
  return false;
}

std::vector<std::uint8_t> visible_closure(const UnseenInputs& in) {
  std::vector<std::uint8_t> seen = in.paint.visible;
  for (std::size_t j = 0; j < in.old_nodes.size(); ++j) {
    if (in.paint.visible[j] != 1) continue;
    // The walk may stop at an ancestor already marked: either an earlier walk went on from there,
    // or that ancestor was painted visible and gets a walk of its own.
    for (auto p = in.old_nodes[j].parent; p && seen.at(*p) != 1; p = in.old_nodes[*p].parent) seen[*p] = 1;
  }
  return seen;
}

void apply_scroll(Reach& r, std::span<const FlatNode> nodes, std::size_t i, const ScrollState& state) {
  // Every child counts, whatever its scene node says: the list holds only the nodes
  // of the new tree here (the ghosts join it later), and one whose scene node still
  // leaves is one that came back in this commit and widens the room again.
  const ScrollRoom room = scroll_room(nodes, i, nullptr);
  // Only a vertical offset is retained per viewport.
  const float x = 0, cx = std::clamp(x, 0.0f, room.x);
  const float y = static_cast<float>(state.y.offset);
  // `visual` is read without a test, so this may only be called for a node that scrolls.
  const bool stick = nodes[i].visual->scroll_kind == el::ScrollKind::StickToEnd && state.pinned;
  const float cy = stick ? room.y : std::clamp(y, 0.0f, room.y);
  // With an offset of 300 and room for 200, low grows by 300 and high by 200: a child at 250 to
  // 270 is taken to span -50 to 70.
  r.low_offset.x += std::max(x, cx);
  r.low_offset.y += std::max(y, cy);
  r.high_offset.x += std::min(x, cx);
  r.high_offset.y += std::min(y, cy);
}

}  // namespace

void unseen_marks(const UnseenInputs& in, std::vector<std::uint8_t>& marks) {
  marks.clear();
  if (!in.paint.valid || in.paint.visible.size() != in.old_nodes.size() || in.old_nodes.empty()) return;
  if (std::all_of(in.paint.visible.begin(), in.paint.visible.end(), [](std::uint8_t v) { return v == 1; })) return;
  const std::vector<std::uint8_t> seen = visible_closure(in);
  if (!needs_pass(in, seen)) return;

  const std::size_t count = in.new_nodes.size();
  const Reach root{.clip_high = {in.window_width, in.window_height}};
  std::vector<Reach> records(count);
  std::vector<std::uint8_t> reach(count, 0);
  std::vector<std::optional<std::uint64_t>> old_of(count);
  for (std::size_t i = 0; i < count; ++i) {
    const FlatNode& n = in.new_nodes[i];
    Reach r = root;
    // An anchored node starts from the window instead of its parent's clip. A parent later in the
    // list has no record yet, so its child counts as reached rather than risk a wrong mark.
    if (n.parent && !n.anchor_key()) {
      if (*n.parent < i)
        r = records[*n.parent];
      else
        reach[i] = 1;
    }
    Vec low{n.rect.x0 - r.low_offset.x, n.rect.y0 - r.low_offset.y};
    Vec high{n.rect.x1 - r.high_offset.x, n.rect.y1 - r.high_offset.y};
    if (const auto it = in.old_index.find(n.id); it != in.old_index.end()) {
      old_of[i] = it->second;
      const FlatNode& o = in.old_nodes[it->second];
      if (o.rect.x1 > o.rect.x0 || o.rect.y1 > o.rect.y0) {
        Vec ol{o.rect.x0, o.rect.y0}, oh{o.rect.x1, o.rect.y1};
        if (it->second < in.paint.rects.size()) {
          const Frame& p = in.paint.rects[it->second];
          ol = {p.x, p.y}, oh = {p.x + p.width, p.y + p.height};
        }
        // The box joins old and new place, so a node crossing the view counts. In a window 600
        // high, a move from -100 to 700 passes although neither end is within reach.
        low = {lo(low.x, ol.x), lo(low.y, ol.y)};
        high = {hi(high.x, oh.x), hi(high.y, oh.y)};
      }
    }
    reach[i] |= static_cast<std::uint8_t>(low.x <= r.clip_high.x + kReach && low.y <= r.clip_high.y + kReach &&
                                          high.x >= r.clip_low.x - kReach && high.y >= r.clip_low.y - kReach);
    const bool scrolls = n.visual && n.visual->scrolls();
    if ((paint_of(n).decoration && el::clips_children(*paint_of(n).decoration)) || scrolls) {
      // Narrowed only after the node's own test, since the clip and the offsets below apply to its
      // children.
      r.clip_low = {clip_max(r.clip_low.x, low.x), clip_max(r.clip_low.y, low.y)};
      r.clip_high = {clip_min(r.clip_high.x, high.x), clip_min(r.clip_high.y, high.y)};
    }
    if (scrolls)
      if (const auto s = in.scroll_states.find(n.id); s != in.scroll_states.end())
        apply_scroll(r, in.new_nodes, i, s->second);
    records[i] = r;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (reach[i] != 1) continue;
    for (auto p = in.new_nodes[i].parent; p && reach.at(*p) != 1; p = in.new_nodes[*p].parent) reach[*p] = 1;
  }
  marks.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const auto parent = in.new_nodes[i].parent;
    // A node new to the list takes the mark of its parent, which is final because the parent comes
    // earlier. Being within reach then overrides any mark.
    if (!old_of[i]) marks[i] = parent && *parent < i ? marks[*parent] : 0;
    if (reach[i] == 1)
      marks[i] = 0;
    else if (old_of[i])
      marks[i] = seen[*old_of[i]] == 1 ? 0 : 1;
  }
}

bool old_ids_in_place(std::span<const FlatNode> old_nodes, std::span<const FlatNode> new_nodes,
                      std::span<const SpliceRun> carried) {
  // Keeps the lookups in the new list within bounds; extra nodes at its end do no harm.
  if (old_nodes.size() > new_nodes.size()) return false;
  return for_each_gap(
      carried, old_nodes.size(), [](const SpliceRun& r) { return r.same_paths && r.new_start == r.old_start; },
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
          if (old_nodes[j].id != new_nodes[j].id) return false;
        return true;
      });
}

// Goes by id alone, so nodes may have changed position, which old_ids_in_place does not accept.
bool old_nodes_covered(std::span<const FlatNode> old_nodes, const IdMap& new_index) {
  return std::all_of(old_nodes.begin(), old_nodes.end(), [&](const FlatNode& n) { return new_index.contains(n.id); });
}

}  // namespace kelp::commit::apply
