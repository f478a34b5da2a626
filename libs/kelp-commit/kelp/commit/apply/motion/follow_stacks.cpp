/*
 * Carries a commit's new layout over to the animated row extents of each stack that follows its
 * rows. The stack's saved state is taken out of the map, its old and new row lists are merged, and
 * flags are set that say whether rows land or move. The row pass then aims each present row's
 * follower through snap or retarget and collects rows that shrink at once or keep growing. Those
 * results reach the scroll container only after the last row, because they are summed over the
 * stack, and the state is stored back at the end.
 */
#include "kelp/commit/apply/motion/follow_stacks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

#include "kelp/commit/apply/landing_hold.h"
#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp_layout/keys/path_match.h"

namespace kelp::commit::apply::motion {
namespace {

using runtime::scroll::ScrollFollower;

constexpr float kRest = 1.0f / 128.0f;
constexpr float kRestLag = 0.01f;  // the stepper's trailing level a resting follower may keep
constexpr float kShowing = 0.01f;  // a removed row showing more than this folds
constexpr float kExtentTolerance = 1e-4f;
constexpr float kWidthTolerance = 0.25f;
// A width change at time 10 has extents only remembered until 10.12, and streaming rows may shrink
// until 10.4.
constexpr double kHoldStart = 0.12, kHoldEnd = 0.4;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();
// Used when the parent has no recorded clip, so that the fmin in visible_limit falls back to the
// window's bottom.
constexpr float kUnboundedClip = 1e6f;

bool contains(const std::vector<NodeId>& list, NodeId id) { return std::ranges::find(list, id) != list.end(); }

// What one stack's commit decided for its rows.
struct StackFlags {
  bool known = false;  // the stack was seen before and the commit does not reset
  // When false, a row that does not stream lands only if its extent changed; an unchanged row
  // keeps the motion it is in.
  bool animate = false;
  bool snap_because_new = false;  // a stack new or quiet creates followers at their extent
  // Lands each row whether it streams or not, since there is no earlier extent to move from.
  bool fresh_or_reset = false;
  bool snap_all = false;       // a virtual stack scrolled by hand: every row lands at once
  bool snap_new = false;       // a virtual stack revealing a target: new rows land at once
  bool reveal_pending = false;  // a reveal waits in the stack's viewport
};

// Lands the follower on `extent`: nothing of an earlier motion is left.
void snap(ScrollFollower& f, float extent, const FlatNode& row) {
  f.pivot.reset();
  f.ramp.reset();
  f.fold_factor.reset();
  f.value = f.target = extent;
  f.velocity = 0;
  f.elapsed = 0;
  f.level = 0;
  f.duration_hint = 0;
  f.distance = 0;
  f.total = 0;
  f.recent_speed = 0;
  f.chase_time = 0;
  f.streaming = row.streaming;
  // Streaming and growth hold exclude each other; row_pass keeps the same rule for rows that do
  // not land.
  f.growth_hold = !row.streaming && row.growth_hold;
  f.ever_streamed = false;
}

// Also guards the visual pointer, which may be null: take_spring dereferences it only after this
// returns true.
bool has_spring(const FlatNode& row) {
  const el::VisualRecord* v = row.visual.get();
  return v && v->spring_spec;
}

// The row's resize spring drives its follower unless the row streams.
void take_spring(ScrollFollower& f, const FlatNode& row, float limit) {
  if (has_spring(row) && !row.streaming) {
    f.mode = runtime::scroll::FollowMode::own_spring;
    f.own_duration = row.visual->spring_spec->duration;
    f.own_bounce = row.visual->spring_spec->bounce;
    f.visible_limit = limit;
    return;
  }
  // Falling back to the shared mode also drops the pivot and the limit, which only an own spring
  // sets in retarget.
  f.mode = runtime::scroll::FollowMode::shared;
  f.pivot.reset();
  f.visible_limit = kNoLimit;
}

bool paint_describes_old(const FollowInputs& in) {
  // The paint's rects are read by old node index, so a paint of another length must not be used.
  return in.paint && in.paint->valid && in.paint->rects.size() == in.plan.old_nodes.size();
}

std::optional<std::uint32_t> old_index_of(const ListIndex& index, NodeId id) {
  const auto at = index.old_ids.find(id);
  return at == index.old_ids.end() ? std::nullopt : std::optional(at->second);
}

// The shown extent at which the row's bottom reaches the bottom of what was visible
// of it at the last paint; no limit without that paint or a follower that shows.
float visible_limit(const FlatNode& row, const RowFollowers& followers, const FollowInputs& in,
                    const ListIndex& index) {
  if (!has_spring(row) || !paint_describes_old(in)) return kNoLimit;
  const std::optional<std::uint32_t> j = old_index_of(index, row.id);
  const auto f = followers.find(row.id);
  // The negated comparison also turns away a NaN extent, and a row of half a point or less is too
  // small to derive a scale from.
  if (!j || f == followers.end() || !(f->second.value > 0.5f)) return kNoLimit;
  const float v = f->second.value;
  const Frame& painted = in.paint->rects[*j];
  const float h = painted.height;
  if (!(h / v > 0.01f)) return kNoLimit;
  const std::optional<std::uint32_t> parent = in.plan.old_nodes[*j].parent;
  const float clip_bottom =
      parent && *parent < in.paint->child_clips.size() ? in.paint->child_clips[*parent].y1 : kUnboundedClip;
  const float bottom = std::fmin(clip_bottom, in.window[1]);
  // h / v is the scale the row was painted at. A row of extent 100 painted 50 high at y 380 under
  // a clip ending at 400 gives 100 + (400 - 430) / 0.5 = 40, the part that was visible in the
  // row's own units.
  return v + (bottom - painted.y - h) / (h / v);
}

// A scroll target inside the row that a shrink may hold: the first pending request
// aimed inside the row, when its element ends at the row's end and the last paint
// showed more than half a point of it.
struct HeldTarget {
  std::string key;
  float clipped = 0;
};
std::optional<HeldTarget> held_target(std::uint32_t r, float extent, const FollowInputs& in, const ListIndex& index) {
  const FlatList& nodes = in.plan.new_nodes;
  const FlatNode& row = nodes[r];
  if (!has_spring(row) || !in.paint || !in.paint->valid || !in.pending || in.pending->requests.empty()) return {};
  const std::vector<float>& clipped = in.paint->clipped;
  if (clipped.size() != in.plan.old_nodes.size() || clipped.empty()) return {};
  // The slash keeps a row "a/b" from claiming a request aimed into its sibling "a/bc".
  const std::string prefix = row.key_path + "/";
  const auto request = std::ranges::find_if(in.pending->requests, [&](const runtime::scroll_requests::ScrollRequest& q) {
    return q.target.starts_with(prefix);
  });
  // Only the first request with this prefix counts; if it fails a check below, later ones are not
  // tried.
  if (request == in.pending->requests.end()) return {};
  const std::uint64_t end = subtree_end(nodes, r);
  std::optional<std::uint32_t> target;
  for (std::uint32_t k = r; k < end && !target; ++k)
    if (nodes[k].key_path == request->target) target = k;
  // The element must end within half a point of the row's new end. For an extent of 100 a bottom
  // at 99.6 passes and one at 99.4 does not.
  if (!target || nodes[*target].rect.y1 - row.rect.y0 + 0.5f < extent) return {};
  std::optional<std::uint32_t> at = old_index_of(index, nodes[*target].id);
  // An element absent from the old list may still be found in the paint's own ids. Its position
  // there indexes `clipped`, so both lists must have the same length.
  if (!at && in.paint->ids.size() == clipped.size()) {
    const auto found = std::ranges::find(in.paint->ids, nodes[*target].id);
    if (found != in.paint->ids.end()) at = static_cast<std::uint32_t>(found - in.paint->ids.begin());
  }
  if (!at || !(clipped[*at] > 0.5f)) return {};
  return HeldTarget{.key = request->target, .clipped = clipped[*at]};
}

// Part of a shrink the scroll container can take at once: at most what the last
// paint showed of the held target.
void hold_shrink(ScrollFollower& f, NodeId id, float shown_before, const HeldTarget& held, const FollowInputs& in,
                 StackResults& out) {
  // Runs after retarget, so v may already be cut to the visible limit; delta records that cut
  // alone, without the hold taken below.
  const float v = f.value;
  out.shrinking.push_back({.id = id, .delta = shown_before - v});
  const float c = f.ramp ? std::max(f.ramp->slope * v + f.ramp->intercept, 0.0f) : 0.0f;
  // Never goes past the target: with v 100, target 60 and 25 clipped, the hold is 25 and the row
  // shows 75 at once.
  const float hold = std::max(std::fmin(held.clipped, v - f.target), 0.0f);
  f.value = v - hold;
  f.distance = std::fabs(f.target - f.value);
  // With slope -1 the shown extent and the line always add up to v + c. In the example above with
  // c at 0, the line reads 25 at 75 and 40 at 60.
  f.ramp = runtime::scroll::SpeedLine{.intercept = v + c, .slope = -1.0f};
  if (in.pending) in.pending->held_targets[id] = held.key;
  out.total_hold += hold;
}

void row_pass(FollowStackState& stack, RowFollowers& followers, const FollowInputs& in, const StackFlags& flags,
              std::uint32_t r, const ListIndex& index, StackResults& out) {
  const FlatList& nodes = in.plan.new_nodes;
  const FlatNode& row = nodes[r];
  float extent = row.frame.height;
  // A row present in this commit is no longer folding, so a deadline left from an earlier removal
  // must not fire on it.
  stack.fold_deadlines.erase(row.id);
  stack.row_tops[row.id] = row.frame.y;
  const auto existing = followers.find(row.id);
  // While a reveal waits, a row already in motion or with a held extent is spared the landing that
  // snap_all asks for.
  const bool busy = flags.reveal_pending &&
                    ((existing != followers.end() && !at_rest(existing->second)) || stack.held_extents.contains(row.id));
  const bool fresh_in_view = flags.snap_new && existing == followers.end();
  const bool snap_row = (!busy && flags.snap_all) || fresh_in_view;
  const bool reduced = in.reduced_motion;
  // Aims a streaming row below its full extent while its last line is still filling; a row about
  // to land gets the whole extent.
  if (row.streaming && flags.known && !in.plan.tx.reset && !reduced && !snap_row)
    extent = std::max(extent - streamed_cut(nodes, r, in.scale), 0.0f);
  // Both are read before try_emplace adds a follower: a row new to the stack has none yet and so
  // gets no limit.
  const float limit = visible_limit(row, followers, in, index);
  std::optional<HeldTarget> held = held_target(r, extent, in, index);
  auto [it, created] = followers.try_emplace(row.id);
  ScrollFollower& f = it->second;
  if (created) {
    // A row that enters with motion keeps the new follower's initial extent and grows from there;
    // otherwise shown and target extents start equal and nothing moves.
    if (!flags.snap_because_new && !row.quiet_entry) {
      f.duration_hint = in.duration_hint;
      f.streaming = row.streaming;
      f.growth_hold = row.growth_hold;
    } else {
      f.value = f.target = extent;
    }
  }
  f.ever_streamed = f.ever_streamed || row.streaming;
  f.streaming = row.streaming;
  f.growth_hold = !row.streaming && row.growth_hold;
  // Must come before retarget, which reads the mode and the visible limit set here.
  take_spring(f, row, limit);
  bool snaps = false;
  if (row.streaming || flags.animate) {
    snaps = flags.fresh_or_reset || snap_row || reduced;
    // Outside the hold window a streaming row does not aim below both its shown extent and its old
    // target. With 40 shown, target 60 and a new extent of 30 it aims at 40. A pure relayout may
    // shrink it.
    if (!snaps && row.streaming && !in.relayout && in.t >= stack.hold_end)
      extent = std::max(extent, std::isnan(f.target) ? f.value : std::min(f.value, f.target));
  } else {
    snaps = flags.fresh_or_reset || std::fabs(extent - f.target) > kExtentTolerance || reduced || snap_row;
  }
  if (snaps) {
    snap(f, extent, row);
    stack.held_extents.erase(row.id);
    // A landed row has no motion left for a push to ride on, so its pushes go with the held
    // extent.
    std::erase_if(stack.pushes, [&](const PendingPush& p) { return p.row == row.id; });
    return;
  }
  // Until hold_start the follower keeps its old target and only the newest extent is stored. The
  // first commit after that drops the entry and retargets.
  if (stack.hold_start > in.t) {
    stack.held_extents[row.id] = extent;
    return;
  }
  stack.held_extents.erase(row.id);
  if (std::fabs(extent - f.target) > kExtentTolerance) f.duration_hint = in.duration_hint;
  // Tested before retarget, which replaces the content line and clears the fold factor that both
  // tests read.
  if (extent > f.target + kExtentTolerance && f.ramp &&
      std::max(f.ramp->slope * f.value + f.ramp->intercept, 0.0f) > 0.0f)
    out.expanding.push_back({.index = r, .folding = f.fold_factor.has_value()});
  // Saved now because retarget overwrites the target and may cut the shown extent to the visible
  // limit.
  const float old_target = f.target, old_shown = f.value;
  retarget(f, extent);
  const bool owns_spring = f.mode == runtime::scroll::FollowMode::own_spring;
  // Holds only a real shrink of a row on its own spring that still shows more than 0.01 above its
  // new target.
  if (held && old_target - kExtentTolerance > extent && owns_spring && f.value > f.target + kShowing)
    hold_shrink(f, row.id, old_shown, *held, in, out);
}

void hold_window(FollowStackState& stack, const FlatNode& s, bool known, bool quiet_view, const FollowInputs& in,
                 const std::vector<NodeId>& now) {
  const float width = s.frame.width;
  if (known && !quiet_view && !in.plan.tx.reset && !in.reduced_motion) {
    // Compares with the width of the previous commit, which is updated each time: steps from 300
    // to 300.2 to 300.4 open no window. A further change over 0.25 restarts a window that is
    // already open.
    if (std::fabs(width - stack.width) > kWidthTolerance) {
      stack.hold_start = in.t + kHoldStart;
      stack.hold_end = in.t + kHoldEnd;
    }
  } else {
    stack.hold_start = stack.hold_end = 0;
    stack.held_extents.clear();
  }
  stack.width = width;
  // `now` leaves out folding rows, so a removed row loses its held extent here; a leftover entry
  // would keep the stack marked as growing.
  std::erase_if(stack.held_extents, [&](const auto& e) { return !contains(now, e.first); });
}

void summary(FollowStackState& stack, const RowFollowers& followers, const std::vector<NodeId>& merged) {
  bool growing = !stack.held_extents.empty();
  bool still = true;
  for (const NodeId id : merged) {
    const auto f = followers.find(id);
    if (f == followers.end()) continue;
    // A row at 60 heading for 40 makes the stack moving but not growing.
    growing = growing || f->second.target > f->second.value + kRest;
    still = still && at_rest(f->second);
  }
  stack.growing = growing;
  stack.moving = growing || !still;
}

// What a virtual stack's viewport says of the commit: a scroll request there lets rows
// move; otherwise a viewport scrolled by hand (not following its end) lands every row,
// or only the new ones when a reveal aims inside it.
struct VirtualFacts {
  bool reveal_pending = false;
  bool snap_all = false;
  bool snap_new = false;
  bool rows_replaced = false;  // the row keys changed and kept no row that was in view
  bool is_virtual = false;
};

bool reveal_aims_inside(const FlatList& nodes, const runtime::Tx& tx, std::string_view viewport) {
  for (const runtime::RevealRequest& r : tx.reveals) {
    // Takes the first node that matches, by exact path or by key pattern; a reveal that matches no
    // node is skipped.
    const auto target = std::ranges::find_if(nodes, [&](const FlatNode& n) {
      return n.key_path == r.key || kelp_layout::path_matches_key(r.key, n.key_path, n.key);
    });
    if (target == nodes.end()) continue;
    const std::optional<std::uint32_t> c =
        vertical_container(nodes, static_cast<std::uint32_t>(target - nodes.begin()));
    // Only the nearest vertical scroller counts, so a target inside a nested scroller is not
    // inside the outer viewport.
    if (c && nodes[*c].key_path == viewport) return true;
  }
  return false;
}

VirtualFacts virtual_facts(const FlatNode& stack, const FollowInputs& in, const ListIndex& index) {
  if (!in.virtual_stacks || in.virtual_stacks->empty()) return {};
  const auto v = in.virtual_stacks->find(stack.key_path);
  if (v == in.virtual_stacks->end()) return {};
  const runtime::virtual_list::VirtualList& list = v->second.list;
  const std::string_view viewport = list.viewport_key;
  VirtualFacts out{.rows_replaced = list.keys_changed && !list.rows_survive, .is_virtual = true};
  out.reveal_pending = std::ranges::find(in.reveal_viewports, viewport) != in.reveal_viewports.end();
  const bool inside = reveal_aims_inside(in.plan.new_nodes, in.plan.tx, viewport);
  const bool requested = in.pending && std::ranges::any_of(in.pending->requests, [&](const auto& q) {
                           return q.container == viewport;
                         });
  // A scroll request for this viewport leaves both snap flags false, so its rows may animate.
  if (requested) return out;
  const auto node = index.new_paths.find(viewport);
  if (node == index.new_paths.end() || !in.scrolls) return out;
  const auto state = in.scrolls->find(in.plan.new_nodes[node->second].id);
  // A pinned viewport follows its end and was not scrolled by hand, so rows animate there too.
  if (state == in.scrolls->end() || state->second.pinned) return out;
  // From here exactly one of the two flags is set.
  out.snap_all = !inside;
  out.snap_new = inside;
  return out;
}

bool view_is_quiet(const VirtualFacts& facts, const std::vector<NodeId>& rows, const FollowStackState& stack,
                const RowFollowers& followers) {
  if (!facts.snap_all) return false;
  if (!facts.reveal_pending) return true;
  // With a reveal pending the view is quiet only if no current row moves or holds an extent;
  // otherwise hold_window would discard extents still waiting.
  return std::ranges::none_of(rows, [&](NodeId id) {
    const auto f = followers.find(id);
    return (f != followers.end() && !at_rest(f->second)) || stack.held_extents.contains(id);
  });
}

// Rows that came back in another order start where they were: each surviving row
// that moved is displaced by how far its top moved, with the rows' shown extents.
void reorder_rows(FollowStackState& stack, const std::vector<NodeId>& merged, bool animate,
                  const RowFollowers& followers) {
  if (!animate || std::ranges::equal(stack.rows, merged)) {
    stack.reorder.clear();
    return;
  }
  // Previous rows without a follower are left out of the map, not entered as 0.
  std::unordered_map<NodeId, float> extents;
  extents.reserve(stack.rows.size());
  for (const NodeId id : stack.rows)
    if (const auto f = followers.find(id); f != followers.end()) extents.emplace(id, f->second.value);
  commit::row_reorder::apply(stack.reorder, animate, stack.rows, merged, stack.gap, extents);
}

}  // namespace

float column_gap(const kelp_layout::style::Style& style) {
  const kelp_layout::style::FullStyle f = style.expand();
  const bool column = f.flex_direction == box_layout::FlexDirection::Column ||
                      f.flex_direction == box_layout::FlexDirection::ColumnReverse;
  if (f.display != box_layout::Display::Flex || !column || f.flex_wrap != box_layout::FlexWrap::NoWrap) return 0.0f;
  return f.gap.height.unit == box_layout::Unit::Points ? f.gap.height.value : 0.0f;
}

ListIndex ListIndex::of(std::span<const FlatNode> old_nodes, std::span<const FlatNode> new_nodes) {
  ListIndex out;
  // try_emplace keeps the first index when an id or a path occurs twice.
  for (std::uint32_t j = 0; j < old_nodes.size(); ++j) out.old_ids.try_emplace(old_nodes[j].id, j);
  // The keys are views into the nodes' own paths, so the index must not outlive the new list.
  for (std::uint32_t i = 0; i < new_nodes.size(); ++i) out.new_paths.try_emplace(new_nodes[i].key_path, i);
  return out;
}

std::optional<std::uint32_t> vertical_container(std::span<const FlatNode> nodes, std::uint32_t node) {
  // Starts at the parent: a node that scrolls is not its own container.
  for (std::optional<std::uint32_t> a = nodes[node].parent; a; a = nodes[*a].parent) {
    const el::VisualRecord* v = nodes[*a].visual.get();
    if (v && v->scrolls_y()) return a;
  }
  return std::nullopt;
}

void retarget(ScrollFollower& f, float extent) {
  if (!(std::fabs(extent - f.target) > kExtentTolerance)) return;
  // Reads the content line at the shown extent before the target and the line change; the new line
  // starts from this height.
  const float c = f.ramp ? std::max(f.ramp->slope * f.value + f.ramp->intercept, 0.0f) : 0.0f;
  // Tested against the old target. A follower at rest starts its clock anew, while one in motion
  // keeps its elapsed time.
  if (at_rest(f)) f.elapsed = 0;
  // Growth counts twice and a shrink adds nothing: from 50 to 60 adds 20.
  if (f.streaming) f.total += 2.0f * std::max(extent - f.target, 0.0f);
  f.target = extent;
  f.distance = std::fabs(extent - f.value);
  f.pivot.reset();
  f.fold_factor.reset();
  if (f.mode == runtime::scroll::FollowMode::own_spring) {
    const float limit = f.visible_limit;
    // With 100 shown, a new extent of 40 and a limit of 70, the row drops to 70 and 30 remain to
    // animate. With a limit of 20 it lands on 40 directly, as nothing of the change was visible.
    if (f.value > extent && f.value > limit) {
      f.value = std::max(limit, extent);
      f.distance = std::fabs(extent - f.value);
    } else if (f.value < extent && extent > limit) {
      // Growing from 50 to 100 with a limit of 70 pivots at 70; if the row already shows more than
      // the limit, it pivots where it stands.
      f.pivot = std::max(f.value, limit);
    }
  }
  f.ramp.reset();
  // Draws the line through c at the shown extent and 0 at the new one. With 20 shown, extent 60
  // and c 10, the intercept is 15 and the slope -0.25. The distance check also keeps the span away
  // from zero in the divisions.
  if (f.distance > kLineFloor && c > kLineFloor) {
    const float span = extent - f.value;
    f.ramp = runtime::scroll::SpeedLine{.intercept = extent * c / span, .slope = -c / span};
  }
}

float streamed_cut(std::span<const FlatNode> nodes, std::uint32_t row, float scale) {
  const std::uint64_t end = subtree_end(nodes, row);
  // Walks the row's subtree backwards, the row itself included, to reach its last matching text
  // first.
  for (std::uint64_t k = end; k-- > row;) {
    const FlatNode& n = nodes[k];
    if (!n.text || n.text->wrap == 0 || n.text->word_duration < 0) continue;
    const std::optional<text::Line> last_line =
        n.text_layout ? n.text_layout->last_line() : std::optional<text::Line>();
    // A matching text without lines ends the search with no cut; earlier texts are not tried.
    if (!last_line) return 0.0f;
    const text::Line& last = *last_line;
    // The width is scaled to the unit of the line's advance, while the line height is divided back
    // to points. At scale 2, a 200 point width, an advance of 100, a line height of 40 and one
    // line give 0.75 * 20 * 0.52 = 7.8, rounded to 7.796875.
    const float width = (n.frame.width - n.insets.left - n.insets.right) * scale;
    const float fill = std::clamp(last.advance / std::max(width, 1.0f), 0.0f, 1.0f);
    const float k_share = n.text_layout->line_count() == 1 ? 0.52f : 0.82f;
    return std::round((1.0f - fill) * (last.line_height / scale) * k_share * 64.0f) / 64.0f;
  }
  return 0.0f;
}

bool at_rest(const ScrollFollower& f) {
  // All three must hold: a follower that crosses its target at speed is close to it but not at
  // rest.
  return std::fabs(f.value - f.target) <= kRest && std::fabs(f.velocity) <= 0.5f && f.level <= kRestLag;
}

double stack_extent(const FollowStackState& stack, const RowFollowers& followers) {
  float shown = 0;
  std::size_t rows = 0;
  for (const NodeId row : stack.rows) {
    const auto f = followers.find(row);
    if (f == followers.end()) continue;
    shown += f->second.value;
    ++rows;
  }
  // The zero check keeps the unsigned rows - 1 from wrapping. Rows of 40 and 60 with a gap of 8
  // and insets of 10 each give 128.
  const float gaps = rows == 0 ? 0.0f : stack.gap * static_cast<float>(rows - 1);
  return static_cast<double>(stack.top_inset + stack.bottom_inset + shown + gaps);
}

std::vector<NodeId> merge_rows(const std::vector<NodeId>& previous, const std::vector<NodeId>& now, bool forget,
                               double t, FollowStackState& stack, RowFollowers& followers,
                               const std::unordered_set<NodeId>* drop) {
  const std::unordered_set<NodeId> kept(now.begin(), now.end());
  std::vector<NodeId> merged;
  merged.reserve(previous.size() + now.size());
  const auto add = [&](NodeId id) {
    if (!contains(merged, id)) merged.push_back(id);
  };
  std::size_t cursor = 0;
  for (const NodeId r : previous) {
    if (kept.contains(r)) {
      // New rows ahead of a surviving one go in first. Previous A B C and now A X C, with B still
      // showing, merge to A B X C.
      std::size_t k = cursor;
      for (; k < now.size() && now[k] != r; ++k) add(now[k]);
      add(r);
      // When rows swapped places, r lies behind the cursor and the scan runs to the end, so k + 1
      // must be capped. Previous A B and now B A adds B, then A, and the later B is skipped as a
      // duplicate.
      cursor = std::min(k + 1, now.size());
      continue;
    }
    const auto f = followers.find(r);
    const bool dropped = drop && drop->contains(r);
    if (!forget && !dropped && f != followers.end() && f->second.value > kShowing) {
      // try_emplace leaves an existing deadline alone, so repeated commits do not postpone the
      // fold.
      stack.fold_deadlines.try_emplace(r, t + kFoldDelay);
      merged.push_back(r);
    } else {
      if (f != followers.end()) followers.erase(f);
      stack.fold_deadlines.erase(r);
    }
  }
  for (std::size_t k = cursor; k < now.size(); ++k) add(now[k]);
  return merged;
}

void follow_stacks_on_commit(FollowStacks& stacks, RowFollowers& followers, const FollowInputs& in) {
  const FlatList& nodes = in.plan.new_nodes;
  // The first motion pass: the holdings' visual marks are as the apply took the list.
  if (!visit_holding(in.plan.holdings, nodes.size(), {Holding::visual},
                     [&](std::size_t i) { return nodes[i].has_follow(); }))
    return;
  const ListIndex index = ListIndex::of(in.plan.old_nodes, nodes);
  for (std::uint32_t s = 0; s < nodes.size(); ++s) {
    const FlatNode& stack_node = nodes[s];
    if (!stack_node.has_follow()) continue;
    const bool quiet = in.plan.mode.instant || stack_node.instant;
    const VirtualFacts facts = virtual_facts(stack_node, in, index);
    std::vector<std::uint32_t> rows;
    std::vector<NodeId> now;
    // Rows are the direct children only, in list order; deeper descendants have another parent
    // index.
    for (std::uint32_t k = s + 1; k < nodes.size(); ++k)
      if (nodes[k].parent == s) {
        rows.push_back(k);
        now.push_back(nodes[k].id);
      }
    const auto found = stacks.find(stack_node.id);
    // The state is moved out, changed locally and put back at the end of the loop. The old entry
    // must be erased, since emplace would not overwrite it.
    FollowStackState stack = found != stacks.end() ? std::move(found->second) : FollowStackState{};
    const bool known = found != stacks.end() && !in.plan.tx.reset;
    if (found != stacks.end()) stacks.erase(found);
    const bool forget = !known || quiet || facts.rows_replaced;
    // Only a virtual stack drops unseen rows at once; elsewhere a removed row that still has an
    // extent folds.
    const std::unordered_set<NodeId>* reentry =
        facts.is_virtual && !in.plan.unseen_old.empty() ? &in.plan.unseen_old : nullptr;
    const std::vector<NodeId> merged = merge_rows(stack.rows, now, forget, in.t, stack, followers, reentry);
    // A resized window, or a landing hold on the stack, lands the rows at once.
    const bool resized = stack.window_width != in.window[0] || stack.window_height != in.window[1];
    const bool held = !in.plan.hold.marks.empty() && s < in.plan.hold.marks.size() && in.plan.hold.marks[s] == 1;
    // A new stack always differs from its zero window size, so the gate applies to known stacks
    // only.
    const bool gate = known && (resized || held);
    stack.window_width = in.window[0];
    stack.window_height = in.window[1];
    const StackFlags flags{.known = known,
                           .animate = !(gate || quiet),
                           .snap_because_new = !known || quiet,
                           .fresh_or_reset = !known || in.plan.tx.reset,
                           .snap_all = facts.snap_all,
                           .snap_new = facts.snap_new,
                           .reveal_pending = facts.reveal_pending};
    // Comes after the merge and before the row pass, which reads the hold times and held extents
    // settled here.
    hold_window(stack, stack_node, known, view_is_quiet(facts, now, stack, followers), in, now);
    if (in.plan.layout && stack_node.layout_slot < in.plan.layout->slot_count())
      stack.gap = column_gap(in.plan.layout->node(stack_node.layout_slot).style);
    if (!rows.empty()) {
      stack.top_inset = nodes[rows.front()].frame.y;
      const Frame& last = nodes[rows.back()].frame;
      stack.bottom_inset = stack_node.frame.height - (last.y + last.height);
    } else {
      // Without rows the old top inset stays and the bottom one takes the rest, so the insets
      // still add up to the frame's height.
      stack.bottom_inset = stack_node.frame.height - stack.top_inset;
    }
    StackResults results;
    for (const std::uint32_t r : rows) row_pass(stack, followers, in, flags, r, index, results);
    adjust_scroll_container(s, results, followers, in, index);
    follow_end_reveal(s, rows, in, index);
    summary(stack, followers, merged);
    // Folding rows keep their last top for as long as they have a deadline.
    std::erase_if(stack.row_tops,
                  [&](const auto& e) { return !contains(now, e.first) && !stack.fold_deadlines.contains(e.first); });
    // Needs the previous order in stack.rows, so it must run before the merged list replaces it.
    reorder_rows(stack, merged, known && !quiet && !in.plan.tx.no_layout_motion && !in.reduced_motion, followers);
    stack.rows = merged;
    stack.spec = *stack_node.visual->follow;
    stacks.emplace(stack_node.id, std::move(stack));
  }
}

}  // namespace kelp::commit::apply::motion
