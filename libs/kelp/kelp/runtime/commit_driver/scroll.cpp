#include "kelp/runtime/commit_driver/scroll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/follow_advance.h"
#include "kelp/commit/reveal.h"
#include "kelp/commit/scroll_anchor.h"
#include "kelp/commit/scroll_filter.h"
#include "kelp/commit/scroll_room.h"
#include "kelp/el/visual.h"
#include "kelp/fields/caret.h"
#include "kelp/input/momentum.h"
#include "kelp/input/scroll_x/step.h"
#include "kelp/input/scroll_y/settle_gap.h"
#include "kelp/input/scroll_y/step.h"
#include "kelp/input/scroll_y/top_cover.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/leaving.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/virtual/reveal.h"
#include "kelp/runtime/virtual/row_window.h"
#include "kelp/selection/key_scope.h"
#include "kelp/selection/marks.h"
#include "kelp/window/visible_rows.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::commit_driver {
namespace {

// Calls `visit` with the node and state of every scroll container that is not
// leaving, until it answers true; the states of containers that are gone or leaving
// do not move.
template <typename Visit>
bool any_container(const window_state::WindowState& rt, std::span<const std::uint32_t> containers,
                   commit::ScrollStates& scrolls, Visit visit) {
  for (const std::uint32_t i : containers) {
    const commit::FlatNode& n = rt.nodes[i];
    if (!scroll_container(n)) continue;
    const auto found = scrolls.find(n.id);
    if (found == scrolls.end() || runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i)) continue;
    if (visit(*n.visual, found->second)) return true;
  }
  return false;
}

void clamp_axis(commit::scroll_requests::AxisScroll& axis, float room) {
  axis.max = std::max(static_cast<double>(room), 0.0);
  axis.offset = std::clamp(axis.offset, 0.0, axis.max);
}

// A direct child of `c` that is present and not leaving.
bool live_child(const runtime::Runtime& rt, std::uint32_t c, std::uint32_t k) {
  return rt.nodes[k].parent == c && !runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), k);
}

// The first live direct child of `c` that follows its rows, with its stack.
struct StackChild {
  std::uint32_t index = 0;
  commit::apply::motion::FollowStackState* stack = nullptr;
};
std::optional<StackChild> stack_child(runtime::Runtime& rt, commit::apply::motion::FollowStacks* stacks,
                                      std::uint32_t c) {
  if (!stacks) return std::nullopt;
  for (std::uint32_t k = c + 1; k < rt.nodes.size() && rt.nodes[k].parent && *rt.nodes[k].parent >= c; ++k) {
    if (!live_child(rt, c, k) || !rt.nodes[k].has_follow()) continue;
    const auto found = stacks->find(rt.nodes[k].id);
    if (found != stacks->end()) return StackChild{.index = k, .stack = &found->second};
  }
  return std::nullopt;
}

}  // namespace

bool scroll_container(const commit::FlatNode& node) { return node.visual && node.visual->scrolls(); }

void refresh_scroll_states(std::span<const commit::FlatNode> nodes, commit::ScrollStates& scrolls,
                           const window_state::FlingState* fling, const kelp_motion::Scene* scene) {
  refresh_scroll_states(nodes, runtime::nodes_of_kind(nodes, scroll_container), scrolls, fling, scene);
}

void refresh_scroll_states(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> containers,
                           commit::ScrollStates& scrolls, const window_state::FlingState* fling,
                           const kelp_motion::Scene* scene, const commit::StackExtent* extent) {
  for (const std::uint32_t i : containers) {
    const commit::FlatNode& n = nodes[i];
    if (!scroll_container(n)) continue;
    // A viewport that sticks to its end starts there.
    const bool sticks = n.visual->scroll_kind == el::ScrollKind::StickToEnd;
    commit::ScrollState& s = scrolls.try_emplace(n.id, commit::ScrollState{.pinned = sticks}).first->second;
    const commit::ScrollRoom room = commit::scroll_room(nodes, i, scene, extent);
    // The axis a finger holds or flings may lie past its ends: its fling brings it back.
    const bool caught = fling && fling->node == n.id;
    const auto caught_on = [&](window_state::TouchAxis axis) { return caught && fling->axis == axis; };
    if (caught_on(window_state::TouchAxis::Horizontal)) s.x.max = std::max(static_cast<double>(room.x), 0.0);
    else clamp_axis(s.x, room.x);
    if (caught_on(window_state::TouchAxis::Vertical)) s.y.max = std::max(static_cast<double>(room.y), 0.0);
    else clamp_axis(s.y, room.y);
    if (s.pinned && !s.y.target) s.y.offset = s.y.max;
  }
}

std::span<const commit::FlatNode> StatePort::nodes() { return rt_.nodes; }

commit::scroll_requests::ContainerScroll* StatePort::state(commit::NodeId container) {
  const auto found = driver_.state.scroll_states.find(container);
  return found == driver_.state.scroll_states.end() ? nullptr : &found->second;
}

void StatePort::step() { rt_.services.scroll->step(rt_, 0.0f); }

void StatePort::clear_requests() { rt_.services.scroll->clear_requests(rt_); }

void StatePort::reveal(const runtime::RevealRequest& request) {
  rt_.services.scroll->reveal(rt_, request, rt_.instant_frame);
}

// The coverage test the frame asks between frames, on every live stack.
bool StatePort::needs_rows() {
  return window::any_needs_rows(rt_, driver_.state.scroll_states, false);
}

void StatePort::commit() {
  runtime::Tx tx;
  rt_.services.commit->commit(rt_, tx);
}

void StatePort::settle() { rt_.settle_commit(); }

bool StatePort::is_exiting(std::uint32_t node) { return runtime::in_leaving_subtree(rt_.nodes, rt_.motion.get(), node); }

std::optional<el::Rect> StatePort::caret_rect() {
  if (!rt_.focused_key) return std::nullopt;
  const auto field = std::ranges::find(rt_.nodes, *rt_.focused_key, &commit::FlatNode::key_path);
  if (field == rt_.nodes.end()) return std::nullopt;
  return caret::caret_rect(rt_, rt_.nodes, static_cast<std::uint32_t>(field - rt_.nodes.begin()));
}

std::optional<StatePort::Anchor> StatePort::anchor(std::string_view key, std::optional<std::string_view> scope) {
  const std::optional<runtime::AnchorHit> hit = links::anchor_rect(rt_.scale, rt_.nodes, nullptr, scope, key);
  if (!hit) return std::nullopt;
  return Anchor{.node = hit->node, .rect = hit->rect};
}

std::optional<float> StatePort::top_cover(std::string_view container, std::string_view key) {
  const input::scroll_y::TopCover cover = input::scroll_y::top_cover(rt_.nodes, rt_.input.painted, container, key);
  if (cover.stuck_and_visible) return std::nullopt;
  return cover.height;
}

bool StatePort::any_motion_active() { return rt_.animating; }

void StatePort::clear_hover_pick() {}
void StatePort::drop_pending_reveals() {}

std::optional<float> StatePort::row_top(std::string_view list, std::string_view row_key) {
  const auto stack = rt_.virtual_stacks.find(list);
  if (stack == rt_.virtual_stacks.end()) return std::nullopt;
  const runtime::virtual_list::VirtualList& rows = stack->second.list;
  const std::optional<std::uint64_t> i = rows.row_index_for_key(row_key);
  if (!i) return std::nullopt;
  const auto offsets = rows.offsets();
  if (*i >= offsets.size()) return std::nullopt;
  float row_offset = offsets[*i];
  if (*i > 0 && *i >= rows.row_count()) row_offset -= rows.gap;
  return rows.origin + rows.padding_start + row_offset;
}

bool StatePort::stack_growing(std::uint32_t container) {
  auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver_.motion());
  if (!motion) return false;
  const std::optional<StackChild> child = stack_child(rt_, &motion->follow_stacks(), container);
  return child && child->stack->growing;
}

std::optional<StatePort::RowPlace> StatePort::unbuilt_row(std::string_view key,
                                                          const std::optional<std::string>& scope) {
  if (rt_.virtual_stacks.empty()) return std::nullopt;
  const std::optional<std::string_view> segment =
      scope ? std::optional<std::string_view>(*scope) : std::optional<std::string_view>();
  for (const commit::FlatNode& n : rt_.nodes) {
    if (!selection::key_path::has_segment(n.key_path, segment)) continue;
    if (const auto row = runtime::virtual_list::reveal_row(rt_.virtual_stacks, key, n.key_path)) {
      return RowPlace{.viewport = row->viewport_key,
                      .start = row->start,
                      .extent = row->extent,
                      .viewport_extent = row->viewport_extent,
                      .content_end = row->content_end};
    }
  }
  return std::nullopt;
}

void StateScroll::advance_followers(runtime::Runtime& rt, float dt) {
  auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver_.motion());
  if (!motion) return;
  commit::advance_followers(motion->follow_stacks(), motion->row_followers(), follower_remainder_,
                            {.now = rt.clock, .dt = dt, .reduced_motion = rt.reduced_motion});
}

namespace {

// The settle gap of a container that sticks to its end, over the time since the last
// paint. Its edges are taken where the layout puts them, so that the gap opens in the
// zero step right after the commit that moved them, before that frame paints.
void step_gap(runtime::Runtime& rt, std::uint32_t c, commit::ScrollState& s, const std::optional<StackChild>& child,
              float since_paint) {
  const commit::FlatNode& n = rt.nodes[c];
  input::scroll_y::GapFrame f{.pinned = s.pinned,
                              .top = n.rect.y0,
                              .bottom = n.rect.y1,
                              .end_visible = s.end_visible,
                              .clock = rt.clock,
                              .elapsed = since_paint};
  const el::FollowSpec* spec = child ? &*rt.nodes[child->index].visual->follow : nullptr;
  f.applies = spec && !spec->no_settle_gap && !rt.reduced_motion;
  if (f.applies) {
    commit::apply::motion::FollowStackState& stack = *child->stack;
    f.growth = std::exchange(stack.growth, 0.0f);
    f.growing = stack.growing;
    const commit::FlatNode& content = rt.nodes[child->index];
    // The stack's end padding beyond the child's own does not count as content.
    const float trim = std::max(stack.bottom_inset - content.insets.bottom, 0.0f);
    const float content_end = content.rect.y1 - trim;
    if (n.rect.y1 > content_end + 0.5f) f.short_content_end = content_end;
    f.settings = {.level_limit = spec->tuning[4],
                  .level_floor = spec->tuning[5],
                  .level_fall_rate = spec->tuning[6],
                  .pinned_speed_factor = spec->tuning[7],
                  .base_duration = spec->tuning[8]};
    f.duration = spec->duration;
    f.bounce = spec->bounce;
  }
  input::scroll_y::update_gap(s.gap, f);
}

// Time has passed since the last paint, or the container's edges moved since the gap
// last looked.
bool gap_due(const commit::FlatNode& n, const commit::ScrollState& s, float since_paint) {
  return since_paint > 0.0f || (s.gap.baseline && (s.gap.last_top != n.rect.y0 || s.gap.last_bottom != n.rect.y1));
}

// The offset at which the lowest laid-out bottom of the container's live direct children
// meets the container's bottom.
double stack_bottom(const runtime::Runtime& rt, std::uint32_t c) {
  float lowest = -INFINITY;
  for (std::uint32_t k = c + 1; k < rt.nodes.size() && rt.nodes[k].parent && *rt.nodes[k].parent >= c; ++k) {
    if (live_child(rt, c, k)) lowest = std::fmax(lowest, rt.nodes[k].rect.y1);
  }
  return std::max(static_cast<double>(lowest - rt.nodes[c].rect.y1), 0.0);
}


}  // namespace

void StateScroll::step(runtime::Runtime& rt, float dt) {
  // The frame's first step judges anew what moves in this frame.
  const bool fresh = !std::exchange(rt.scroll_judged, true);
  // The gap closes over the time the paint counted; the first step after it takes that.
  const float since_paint = std::exchange(rt.motion_time.since_paint, 0.0f);
  commit::ScrollStates& states = driver_.state.scroll_states;
  window_state::FlingState& fling = rt.input.touch.fling;
  const std::span<const std::uint32_t> scrollers = containers(rt);
  auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver_.motion());
  commit::apply::motion::FollowStacks* stacks = motion ? &motion->follow_stacks() : nullptr;
  // A stack whose rows are drawn growing in holds the range open as far as they are
  // shown; one drawn at its laid-out extents holds it at its layout.
  // Two pointers fit the callable's own storage, so a step makes no heap block for it.
  const commit::StackExtent extent = [&rt, motion](std::size_t k) -> std::optional<double> {
    if (!motion || !rt.nodes[k].visual->growth) return std::nullopt;
    const auto found = motion->follow_stacks().find(rt.nodes[k].id);
    if (found == motion->follow_stacks().end()) return std::nullopt;
    return commit::apply::motion::stack_extent(found->second, motion->row_followers());
  };
  refresh_scroll_states(rt.nodes, scrollers, states, &fling, rt.motion.get(), &extent);
  const auto& pending = driver_.state.pending_scroll.requests;
  for (const std::uint32_t i : scrollers) {
    const commit::FlatNode& n = rt.nodes[i];
    if (!scroll_container(n)) continue;
    const auto found = states.find(n.id);
    if (found == states.end() || runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i)) continue;
    commit::ScrollState& s = found->second;
    const el::VisualRecord& v = *n.visual;
    // A container a finger caught moves by its fling on that axis alone.
    const auto flung = [&](window_state::TouchAxis axis, double max) {
      return input::scroll::gesture_momentum_step(fling, n.id, axis, &s, max, dt) != input::MomentumOutcome::not_this;
    };
    const bool flung_x = v.scrolls_x() && flung(window_state::TouchAxis::Horizontal, s.x.max);
    if (v.scrolls_x() && !flung_x) input::scroll_x::advance(s.x, s.spring, dt);
    if (v.scrolls_y() && flung(window_state::TouchAxis::Vertical, s.y.max)) continue;
    const bool sticks = v.scroll_kind == el::ScrollKind::StickToEnd;
    const std::optional<StackChild> child = v.scrolls_y() ? stack_child(rt, stacks, i) : std::nullopt;
    // A request that keeps an element in place while the content grows holds the pin off.
    const bool requested =
        std::ranges::any_of(pending, [&](const auto& q) { return q.container == n.key_path; }) ||
        std::ranges::any_of(driver_.state.pending_scroll.reveals,
                            [&](const auto& r) { return r.container == n.key_path; });
    const bool hold_pin = requested && child && child->stack->growing;
    std::optional<input::scroll_y::StackFollow> follow;
    if (child) {
      follow = input::scroll_y::StackFollow{
          .following = child->stack->moving || !child->stack->fold_deadlines.empty(),
          .stack_bottom = stack_bottom(rt, i),
          .hold = requested || rt.reduced_motion,
          .range = commit::scroll_room(rt.nodes, i, rt.motion.get(), &extent).y};
    }
    input::scroll_y::advance(s, {.sticks = sticks, .dt = dt, .hold_pin = hold_pin, .fresh = fresh, .stack = follow});
    if (sticks && v.scrolls_y() && gap_due(n, s, since_paint)) step_gap(rt, i, s, child, since_paint);
  }
}

void StateScroll::process_requests(runtime::Runtime& rt) {
  std::vector<runtime::scroll_requests::ScrollRequest>& pending = driver_.state.pending_scroll.requests;
  if (pending.empty()) {
    step(rt, 0.0f);
    return;
  }
  StatePort port(rt, driver_);
  commit::keep_in_place::process_requests(port, pending);
}

bool StateScroll::any_motion(const window_state::WindowState& rt) {
  const window_state::FlingState& fling = rt.input.touch.fling;
  if (fling.axis != window_state::TouchAxis::None && !fling.hold) return true;
  return any_container(
      rt, containers(rt), driver_.state.scroll_states, [](const el::VisualRecord& v, const commit::ScrollState& s) {
        return (v.scrolls_x() && input::scroll_x::moving(s.x)) || input::scroll_y::moving(s) || s.gap.value() > 0.0f;
      });
}

std::span<const std::uint32_t> StateScroll::containers(const window_state::WindowState& rt) {
  return containers_.of(rt.nodes, rt.commit_generation, &rt.node_succession);
}

// The last paint's geometry, when it drew the current flat nodes.
commit::keep_in_place::DrawnGeometry StateScroll::drawn_geometry(const runtime::Runtime& rt) const {
  const commit::apply::LastPaint& paint = driver_.state.last_paint;
  return {.current = paint.valid,
          .rects = rt.input.painted.visual,
          .scales = paint.scales,
          .shifts = rt.input.painted.sticky_shift,
          .sticky_tracking = driver_.state.summary.sticky};
}

// Each anchoring container's anchor goes in front of the handlers' keys, so that a
// handler's key for the same container replaces it. Anchors are only chosen from a
// paint of the current tree: a commit since then leaves none.
void StateScroll::add_anchors(runtime::Runtime& rt, runtime::Tx& tx) {
  if (std::exchange(driver_.state.pending_scroll.anchors_dropped, false)) return;
  const commit::keep_in_place::DrawnGeometry drawn = drawn_geometry(rt);
  if (!drawn.current || drawn.rects.size() != rt.nodes.size()) return;
  const commit::scroll_anchor::AnchorInputs in{
      .nodes = rt.nodes,
      .drawn = drawn.rects,
      .states = driver_.state.scroll_states,
      .pending = driver_.state.pending_scroll.requests,
      .reveals = driver_.state.pending_scroll.reveals,
      .is_virtual_stack = [&rt](std::string_view path) { return rt.virtual_stacks.contains(path); },
      .is_exiting = [&rt](std::uint32_t i) { return runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i); }};
  std::vector<std::string> anchors = commit::scroll_anchor::anchor_keys(in);
  tx.keep_in_place.insert(tx.keep_in_place.begin(), std::make_move_iterator(anchors.begin()),
                          std::make_move_iterator(anchors.end()));
}

void StateScroll::capture_anchors(runtime::Runtime& rt, runtime::Tx& tx) {
  add_anchors(rt, tx);
  const commit::keep_in_place::CaptureInputs in{
      .nodes = rt.nodes,
      .drawn = drawn_geometry(rt),
      .is_exiting = [&rt](std::uint32_t i) { return runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i); },
      .is_virtual_stack = [&rt](std::string_view path) { return rt.virtual_stacks.contains(path); }};
  commit::keep_in_place::capture(in, std::exchange(tx.keep_in_place, {}), driver_.state.pending_scroll);
}

void StateScroll::reveal(runtime::Runtime& rt, const runtime::RevealRequest& request, bool instant) {
  StatePort port(rt, driver_);
  const bool motion_off = rt.instant_frame || rt.reduced_motion || !request.animate || request.instant || instant;
  commit::reveal::apply_request(port, request, motion_off, &driver_.state.pending_scroll.reveals);
}

void StateScroll::clear_requests(window_state::WindowState&) {
  driver_.state.pending_scroll.requests.clear();
  driver_.state.pending_scroll.reveals.clear();
}

bool StateScroll::virtual_needs_rewindow(runtime::Runtime& rt, bool builder_only) {
  return window::any_needs_rows(rt, driver_.state.scroll_states, builder_only);
}

// A request kept pending for an element inside a row that has folded away, in a
// viewport that follows its end, has nothing left to keep in place.
void StateScroll::drop_folded_requests() {
  runtime::scroll_requests::PendingScroll& pending = driver_.state.pending_scroll;
  if (pending.held_targets.empty() || pending.requests.empty()) return;
  const auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver_.motion());
  if (!motion) return;
  commit::fold_hold::filter_requests(pending.requests, pending.held_targets, motion->row_followers(),
                                     driver_.retained.path_map, driver_.state.scroll_states);
}

void StateScroll::frame_requests(runtime::Runtime& rt, runtime::Tx& tx, bool hover_call_seen) {
  namespace sr = commit::scroll_requests;
  StatePort port(rt, driver_);
  sr::Requests requests = sr::Requests::take(tx);
  drop_folded_requests();
  sr::apply_frame_scroll_requests(port, std::move(requests), {},
                                  {.reveal_caret = std::exchange(rt.reveal_caret, false),
                                   .focused_field_key = rt.focused_key,
                                   .motion_reduced = rt.reduced_motion,
                                   .paint_instant = rt.instant_frame,
                                   .hover_dispatched = hover_call_seen});
  keep_reveals(rt, port);
  // A container that still moves by itself (a fling, a settle spring, the settle gap)
  // needs the next frame: the window host draws it at its next frame deadline.
  if (any_motion(rt)) rt.add_wake_deadlines(std::array{runtime::WakeAfter{}}, rt.clock);
}

// Every pending reveal keeps its target in view where this frame's layout puts it,
// and stays pending while its container still moves.
void StateScroll::keep_reveals(runtime::Runtime& rt, StatePort& port) {
  std::vector<runtime::scroll_requests::RevealRecord>& reveals = driver_.state.pending_scroll.reveals;
  if (reveals.empty()) return;
  commit::reveal::correct_pending(port, reveals);
  const auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver_.motion());
  const auto animating = [&](std::uint32_t c) {
    if (!motion) return false;
    for (std::uint32_t k = c + 1; k < rt.nodes.size() && rt.nodes[k].parent && *rt.nodes[k].parent >= c; ++k) {
      const auto stack = motion->follow_stacks().find(rt.nodes[k].id);
      if (stack != motion->follow_stacks().end() && stack->second.moving) return true;
    }
    return false;
  };
  std::erase_if(reveals, [&](const runtime::scroll_requests::RevealRecord& r) {
    return !commit::reveal::keep_pending(port, r, animating);
  });
}

}  // namespace kelp::runtime::commit_driver
