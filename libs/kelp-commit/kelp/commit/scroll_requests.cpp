/*
 * Turns keyed scroll requests into changes of the containers' scroll state, reached through a
 * ScrollPort. A key is resolved to a node, the parents are walked up to a container that scrolls
 * on the asked axis, and that container's offset, velocity, target and pin are rewritten. The
 * groups run in a fixed order, so on the same container a later group has the last word. A settle
 * commit may change nodes and maxima, so whatever must outlive one is kept by container id or key
 * and looked up again.
 */
#include "kelp/commit/scroll_requests.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp_layout/keys/path_match.h"

namespace kelp::commit::scroll_requests {
namespace {

using commit::FlatNode;

// Bounds each retry loop. scroll_to_end makes one more check after its loop, so it can commit four
// times in all.
constexpr int kRemountPasses = 3;

// A node without a visual reads as 2, the mode that fits refuses, so it is passed over in the
// search for a container.
std::uint8_t mode_of(const FlatNode& n) {
  return n.visual ? static_cast<std::uint8_t>(n.visual->scroll_kind) : std::uint8_t{2};
}
std::uint8_t axis_of(const FlatNode& n) { return n.visual ? static_cast<std::uint8_t>(n.visual->scroll_axes) : 0; }
bool sticks_to_end(const FlatNode& n) { return mode_of(n) == 1; }
bool anchored(const FlatNode& n) { return n.anchor_key().has_value(); }

// Asking for both axes accepts a container that scrolls on either, so plain_offset tests each axis
// again. A single axis is refused only by the opposite value: 0 rules out horizontal, 1 rules out
// vertical.
bool fits(const FlatNode& n, bool horizontal, bool vertical) {
  if (mode_of(n) == 2) return false;
  if (horizontal && vertical) return true;
  if (horizontal) return axis_of(n) != 0;
  if (vertical) return axis_of(n) != 1;
  return false;
}

// A settle commit, when some virtual stack needs rows.
bool remount_check(ScrollPort& port) {
  // False ends the callers' retry loops: nothing was committed, so what they resolved still holds.
  // After true, node indexes, positions and maxima have to be read again.
  if (!port.needs_rows()) return false;
  port.settle();
  return true;
}

void pin_if_at_end(ContainerScroll& s, const FlatNode& container) {
  s.pinned = sticks_to_end(container) && s.y.offset >= s.y.max - 0.5;
}

// The index found is good only until the next commit, which is why callers keep the id and search
// again.
std::optional<std::uint32_t> node_with_id(std::span<const FlatNode> nodes, commit::NodeId id) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].id == id) return i;
  }
  return std::nullopt;
}

// The element's node (or its text anchor's) and its top.
struct Located {
  std::uint32_t node = 0;
  float top = 0;
};
// Elements take precedence; the text anchor is asked only when no live element matches.
// resolve_target already passes over leaving nodes, so the anchor's node needs its own test.
std::optional<Located> locate(ScrollPort& port, std::string_view key) {
  if (const std::optional<std::uint32_t> t = resolve_target(port, key)) {
    return Located{.node = *t, .top = port.nodes()[*t].rect.y0};
  }
  const std::optional<ScrollPort::Anchor> a = port.anchor(key, std::nullopt);
  if (!a || port.is_exiting(a->node)) return std::nullopt;
  return Located{.node = a->node, .top = a->rect.y0};
}

// The container a key designates: from its element (or anchor) up, the first node that
// scrolls on the asked axes.
std::optional<std::uint32_t> resolve_container(ScrollPort& port, std::string_view key, bool horizontal, bool vertical) {
  std::optional<std::uint32_t> node = resolve_target(port, key);
  if (!node) {
    const std::optional<ScrollPort::Anchor> a = port.anchor(key, std::nullopt);
    if (!a) return std::nullopt;
    node = a->node;
  }
  // The walk begins at the node itself, so a key may name the scroller or anything inside it.
  return container_of(port.nodes(), *node, horizontal, vertical);
}

// The vertical scroller that holds a key's element, with its scroll state.
struct VerticalScroller {
  // Both pointers lead into the port's own data, so they are used before the next settle commit
  // and not kept across it.
  const FlatNode* node;
  ContainerScroll* state;
};
// Text anchors are not tried here: end and page requests have to name an element. A missing
// element, container or state gives nothing, and the callers skip that request.
std::optional<VerticalScroller> vertical_scroller(ScrollPort& port, std::string_view key) {
  const std::optional<std::uint32_t> t = resolve_target(port, key);
  if (!t) return std::nullopt;
  const std::optional<std::uint32_t> c = container_of(port.nodes(), *t, false, true);
  if (!c) return std::nullopt;
  const FlatNode& cn = port.nodes()[*c];
  ContainerScroll* s = port.state(cn.id);
  if (!s) return std::nullopt;
  return VerticalScroller{.node = &cn, .state = s};
}

// The container's start on an axis, less the scroll offsets of its ancestors up to the
// first one without parent or anchored.
float scrolled_origin(ScrollPort& port, std::uint32_t container, bool vertical) {
  const std::span<const FlatNode> nodes = port.nodes();
  const FlatNode& c = nodes[container];
  float origin = vertical ? c.rect.y0 : c.rect.x0;
  // The container's own offset is left out, since it moves the content and not the container's
  // edge.
  if (!c.parent || anchored(c)) return origin;
  for (std::uint32_t a = *c.parent;;) {
    // The offset is subtracted before the stop test, so the ancestor that ends the walk still
    // counts. A container laid out at 300 inside one scrolled by 120 starts at 180.
    if (const ContainerScroll* s = port.state(nodes[a].id)) {
      origin -= static_cast<float>(vertical ? s->y.offset : s->x.offset);
    }
    if (!nodes[a].parent || anchored(nodes[a])) return origin;
    a = *nodes[a].parent;
  }
}

// Keeps the caret inside its scroll container on one axis; true when the offset moved.
bool reveal_caret_on_axis(ScrollPort& port, std::uint32_t field, const el::Rect& caret, bool vertical) {
  const std::span<const FlatNode> nodes = port.nodes();
  const std::optional<std::uint32_t> container = container_of(nodes, field, !vertical, vertical);
  if (!container) return false;
  const FlatNode& c = nodes[*container];
  ContainerScroll* s = port.state(c.id);
  if (!s) return false;
  const float origin = scrolled_origin(port, *container, vertical);
  const float size = vertical ? c.height() : c.width();
  const float extent = vertical ? caret.height : caret.width;
  const float start = vertical ? caret.y : caret.x;
  const float padding = c.visual ? c.visual->values.reveal_margin : 0;
  // The margin shrinks to what fits on both sides of the caret and is 0 when the caret is larger
  // than the viewport. The inner max keeps the upper bound from falling below 0, since std::clamp
  // requires ordered bounds.
  const float margin = std::clamp((size - extent) * 0.5f, 0.0f, std::max(padding, 0.0f));
  const float before = start - origin - margin;
  const float after = start - origin + extent + margin;
  // The start edge is tested first and wins when both stick out. A caret at 490, 20 high, with
  // margin 20 in a viewport of 500 gives after = 530, so the offset grows by 30.
  const float delta = before < 0 ? before : after > size ? after - size : 0;
  if (delta == 0) return false;
  AxisScroll& axis = vertical ? s->y : s->x;
  axis.offset = std::clamp(axis.offset + delta, 0.0, axis.max);
  // Leftover momentum or a running spring would carry the caret out of view again.
  axis.velocity.reset();
  axis.target.reset();
  if (vertical) pin_if_at_end(*s, c);
  s->moved_by_request = true;
  // A horizontal move yields false too; reveal_caret looks for missing rows only after a vertical
  // one.
  return vertical;
}

void reveal_caret(ScrollPort& port, const FrameFlags& flags) {
  if (!flags.focused_field_key) return;
  const std::span<const FlatNode> nodes = port.nodes();
  // The focused key has to equal the full key path; the looser key-path rule of resolve_target
  // does not apply.
  const auto field = std::ranges::find(nodes, *flags.focused_field_key, &FlatNode::key_path);
  if (field == nodes.end()) return;
  const std::optional<el::Rect> caret = port.caret_rect();
  if (!caret) return;
  const auto index = static_cast<std::uint32_t>(field - nodes.begin());
  // Both axes are corrected before the commit, because the index and the caret rectangle describe
  // the nodes as they are now.
  const bool moved = reveal_caret_on_axis(port, index, *caret, true);
  reveal_caret_on_axis(port, index, *caret, false);
  if (moved) remount_check(port);
}

// What a container was doing before its jump to the end, saved so that an animation can still
// start from there after the commits.
struct Pinned {
  commit::NodeId container = 0;
  double height = 0;
  double before = 0;
  bool animated = false;
  std::optional<float> velocity;
};

// Works in three phases: record each container and jump to its end, follow the maximum while
// commits build rows, then either set up the spring or settle at the end.
void scroll_to_end(ScrollPort& port, const std::vector<ScrollToEndRequest>& requests, const FrameFlags& flags) {
  port.step();
  std::vector<Pinned> pinned;
  for (const ScrollToEndRequest& r : requests) {
    const std::optional<VerticalScroller> v = vertical_scroller(port, r.key);
    if (!v) continue;
    const FlatNode& cn = *v->node;
    ContainerScroll* s = v->state;
    pinned.push_back(
        {.container = cn.id, .height = cn.height(), .before = s->y.offset, .animated = r.animate, .velocity = s->y.velocity});
    // The jump comes first so that the commits build the rows at the end and the distance to
    // animate is measured against the resulting maximum.
    s->y.offset = s->y.max;
    // Provisional; the last loop replaces it according to the mode and the animation.
    s->pinned = true;
    s->y.velocity.reset();
    s->y.target.reset();
    s->spring.reset();
  }
  for (int pass = 0; pass < kRemountPasses && remount_check(port); ++pass) {
    for (const Pinned& p : pinned) {
      // Each commit may raise the maximum: 300 with three commits of 1000 each ends at 3300.
      if (ContainerScroll* s = port.state(p.container)) s->y.offset = s->y.max;
    }
  }
  for (const Pinned& p : pinned) {
    ContainerScroll* s = port.state(p.container);
    if (!s) continue;
    const std::optional<std::uint32_t> node = node_with_id(port.nodes(), p.container);
    const bool stick = node && sticks_to_end(port.nodes()[*node]);
    // Distances up to half a point are not worth a spring and are set directly.
    if (p.animated && !flags.motion_reduced && !flags.paint_instant && s->y.max - p.before > 0.5) {
      // The physics springs it toward the maximum from at most two heights away.
      s->animating = true;
      s->y.velocity = p.velocity.value_or(0.0f);
      s->spring.reset();
      s->y.target.reset();
      // With a height of 500 and a maximum of 10000, a start at 0 is moved up to 9000, while a
      // start at 9500 stays.
      s->y.offset = std::max(p.before, s->y.max - 2 * p.height);
      // Left pinned, the container would be put at its end before the spring could run.
      s->pinned = false;
    } else {
      s->y.offset = s->y.max;
      s->pinned = stick;
    }
  }
  // An animated start may lie back where rows are missing. Nothing is aimed again after this
  // commit.
  remount_check(port);
}

bool page(ScrollPort& port, const std::vector<PageRequest>& requests) {
  port.step();
  bool motion_active = false;
  for (const PageRequest& r : requests) {
    const std::optional<VerticalScroller> v = vertical_scroller(port, r.key);
    if (!v) continue;
    const FlatNode& cn = *v->node;
    ContainerScroll* s = v->state;
    // Asked before this request changes anything, and not asked again once true.
    if (!motion_active) motion_active = port.any_motion_active();
    port.clear_hover_pick();
    port.clear_requests();
    // A page is nine tenths of the height, so a tenth stays visible: 500 high moves by 450.
    // Negative pages go back, and the clamp stops at either end.
    s->y.offset = std::clamp(s->y.offset + static_cast<double>(cn.height()) * 0.9 * r.pages, 0.0, s->y.max);
    s->y.velocity.reset();
    s->spring.reset();
    s->moved_by_request = true;
    pin_if_at_end(*s, cn);
  }
  // Pages are relative moves, so one check is enough and no offset is computed again.
  remount_check(port);
  return motion_active;
}

// An offset already decided but not yet written. Targets are at least 0 when they get here;
// apply_targets adds the upper bound.
struct OffsetTarget {
  commit::NodeId container = 0;
  bool horizontal = false;
  double target = 0;
};
// The index refers to the list of targets and stays valid while that list grows, so a retry can
// replace the entry in place.
struct FollowUp {
  std::string key;
  std::size_t target = 0;
  float margin = 0;
};

// The offset that puts a to-element request's element at its container's top less the
// margin, and that container.
struct ElementTarget {
  commit::NodeId container = 0;
  double target = 0;
};
// Both tops are layout positions, so the current offset plays no part: a row at 800 in a container
// at 0 with margin 10 gives 790. A negative result becomes 0.
std::optional<ElementTarget> element_target(ScrollPort& port, std::string_view key, float margin) {
  const std::optional<Located> at = locate(port, key);
  if (!at) return std::nullopt;
  const std::optional<std::uint32_t> c = resolve_container(port, key, false, true);
  if (!c) return std::nullopt;
  const FlatNode& cn = port.nodes()[*c];
  return ElementTarget{.container = cn.id, .target = std::max(static_cast<double>(at->top - cn.rect.y0 - margin), 0.0)};
}

// The request decides where the axis goes: its momentum and settle spring stop (on
// the vertical axis also the spring toward the end).
void stop_axis(ContainerScroll& s, AxisScroll& axis, bool vertical) {
  axis.velocity.reset();
  axis.target.reset();
  if (vertical) s.animating = false;
}

// An animated part is left to the physics unless it is already within half a point.
// A long jump starts two viewports from its goal; a settle spring already heading for
// the goal keeps its speed, capped so that it does not overshoot. On the vertical axis
// the request also lets go of the end: a pinned container would otherwise be put back
// at its end before the spring could carry it to the goal.
bool animate_part(ContainerScroll& s, AxisScroll& axis, double target, double extent, const SpringSpec& spring,
                  bool vertical) {
  // Must be read before stop_axis clears it. Speed is inherited only from a spring; the momentum
  // of a fling is dropped and the new spring starts at rest.
  const bool springing = axis.target.has_value() || (vertical && s.animating);
  const float v = springing ? axis.velocity.value_or(0.0f) : 0.0f;
  stop_axis(s, axis, vertical);
  if (vertical) s.pinned = false;
  // A NaN maximum means no upper bound.
  if (!std::isnan(axis.max)) target = std::min(target, axis.max);
  // Written as a negation so that a NaN distance also returns false, which makes the caller set
  // the offset directly.
  if (!(std::fabs(target - axis.offset) > 0.5)) return false;
  s.spring = spring;
  // From 100 to 5000 with an extent of 500, the start is moved to 4000.
  axis.offset = std::clamp(axis.offset, target - 2 * extent, target + 2 * extent);
  axis.target = target;
  // The largest starting speed for the distance left: a duration of 0.5 and 1000 points allow
  // about 12566. A speed leading away from the target is not capped.
  const double limit = (2 * std::numbers::pi / spring.duration) * std::fabs(axis.offset - target);
  const bool toward = (target - axis.offset) * v > 0;
  axis.velocity = toward && std::fabs(v) > limit ? static_cast<float>(std::copysign(limit, static_cast<double>(v))) : v;
  return true;
}

// Targets are written in request order, so the last one for an axis wins. It can run again after
// each commit, because the maximum may have grown.
void apply_targets(ScrollPort& port, const std::vector<OffsetTarget>& targets) {
  for (const OffsetTarget& t : targets) {
    ContainerScroll* s = port.state(t.container);
    if (!s) continue;
    AxisScroll& axis = t.horizontal ? s->x : s->y;
    const double before = axis.offset;
    axis.offset = std::isnan(axis.max) ? t.target : std::min(t.target, axis.max);
    s->moved_by_request = true;
    if (!t.horizontal) {
      const std::optional<std::uint32_t> node = node_with_id(port.nodes(), t.container);
      s->pinned = node && sticks_to_end(port.nodes()[*node]) && axis.offset >= axis.max - 0.5;
    }
    // Only ever set here, so a later pass that changes nothing does not erase an earlier move.
    // Asking for the current offset again leaves it as it was.
    if (std::fabs(axis.offset - before) > 0.001) s->moved_far = true;
  }
}

// Each test excludes the opposite axis, so a value that is neither single axis asks for both.
bool horizontal_of(const ScrollToKeyRequest& r) { return r.axes != ScrollAxes::vertical; }
bool vertical_of(const ScrollToKeyRequest& r) { return r.axes != ScrollAxes::horizontal; }

void plain_offset(ScrollPort& port, const ScrollToKeyRequest& r, bool animate, std::vector<OffsetTarget>& targets) {
  const std::optional<std::uint32_t> c = resolve_container(port, r.key, horizontal_of(r), vertical_of(r));
  if (!c) return;
  const FlatNode& cn = port.nodes()[*c];
  ContainerScroll* s = port.state(cn.id);
  if (!s) return;
  // A part that starts a spring ends here; any other becomes a target, written after all requests
  // have been read.
  auto part = [&](bool horizontal, float value, double extent) {
    const double target = std::max(static_cast<double>(value), 0.0);
    AxisScroll& axis = horizontal ? s->x : s->y;
    if (r.animate && animate) {
      if (animate_part(*s, axis, target, extent, r.spring, !horizontal)) return;
    } else {
      stop_axis(*s, axis, !horizontal);
    }
    targets.push_back({.container = cn.id, .horizontal = horizontal, .target = target});
  };
  // The container may have been accepted for just one of two asked axes, so the other part is
  // dropped here.
  if (horizontal_of(r) && fits(cn, true, false)) part(true, r.x, cn.width());
  if (vertical_of(r) && fits(cn, false, true)) part(false, r.y, cn.height());
}

void offsets(ScrollPort& port, const std::vector<ScrollToKeyRequest>& requests, const FrameFlags& flags) {
  port.step();
  const bool animate = !flags.motion_reduced && !flags.paint_instant;
  std::vector<OffsetTarget> targets;
  std::vector<FollowUp> follow_ups;
  for (const ScrollToKeyRequest& r : requests) {
    if (!r.to_element) {
      plain_offset(port, r, animate, targets);
      continue;
    }
    const float margin = vertical_of(r) ? r.y : 0;
    const std::optional<ElementTarget> t = element_target(port, r.key, margin);
    if (!t) continue;
    // To-element requests are not animated, so running motion stops even when the request asks for
    // animation.
    if (ContainerScroll* s = port.state(t->container)) stop_axis(*s, s->y, true);
    // targets.size() is the index of the entry pushed next, so this line has to come before that
    // push.
    follow_ups.push_back({.key = r.key, .target = targets.size(), .margin = margin});
    targets.push_back({.container = t->container, .horizontal = false, .target = t->target});
  }
  apply_targets(port, targets);
  // Plain offsets do not depend on where rows lie, so alone they cause no commit.
  if (follow_ups.empty()) return;
  for (int pass = 0; pass < kRemountPasses && remount_check(port); ++pass) {
    for (const FollowUp& f : follow_ups) {
      // An element that no longer resolves keeps its last target. A row at 800 pushed down 100 by
      // each of two commits, with margin 10, moves the target from 790 to 890 to 990.
      if (const std::optional<ElementTarget> t = element_target(port, f.key, f.margin)) {
        targets[f.target] = {.container = t->container, .horizontal = false, .target = t->target};
      }
    }
    apply_targets(port, targets);
  }
}

}  // namespace

// std::exchange leaves the transaction's lists empty, so the same requests cannot be taken twice.
Requests Requests::take(Tx& tx) {
  return {.reveals = std::exchange(tx.reveals, {}),
          .to_end = std::exchange(tx.scroll_to_ends, {}),
          .pages = std::exchange(tx.page_requests, {}),
          .offsets = std::exchange(tx.scroll_to_keys, {})};
}

std::string row_reveal_key(std::string_view stack_key_path, std::string_view row_key) {
  std::string out;
  std::string_view rest = stack_key_path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // "root/list/#3/inner" with "row-9" gives "root/list/row-9"; a path that begins with a "#"
    // segment gives the row key alone.
    if (segment.starts_with('#')) break;
    if (!out.empty()) out += '/';
    out += segment;
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (!out.empty()) out += '/';
  out += row_key;
  return out;
}

std::optional<std::uint32_t> resolve_target(ScrollPort& port, std::string_view key,
                                            const std::function<bool(std::uint32_t)>& accept) {
  const std::span<const FlatNode> nodes = port.nodes();
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const FlatNode& n = nodes[i];
    const bool matches = n.key_path == key || kelp_layout::path_matches_key(key, n.key_path, n.key);
    // A leaving or refused node does not end the search, so a later node with the same key can
    // take its place. An empty accept lets every node through.
    if (matches && !port.is_exiting(i) && (!accept || accept(i))) return i;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> resolve_target(ScrollPort& port, std::string_view key) {
  return resolve_target(port, key, {});
}

std::optional<std::uint32_t> container_of(std::span<const FlatNode> nodes, std::uint32_t node, bool horizontal,
                                          bool vertical) {
  for (std::optional<std::uint32_t> at = node; at; at = nodes[*at].parent) {
    if (fits(nodes[*at], horizontal, vertical)) return at;
  }
  return std::nullopt;
}

bool apply_frame_scroll_requests(ScrollPort& port, Requests requests, std::vector<RowReveal> row_reveals,
                                 FrameFlags flags) {
  // After a hover event the pending row reveals are discarded; otherwise they follow the
  // transaction's own reveals.
  if (!flags.hover_dispatched) {
    for (const RowReveal& r : row_reveals) {
      requests.reveals.push_back({.key = row_reveal_key(r.stack_key_path, r.row_key), .instant = false});
    }
  }
  const bool keyed = !requests.to_end.empty() || !requests.pages.empty() || !requests.offsets.empty();
  // Tested after the row reveals were added, so they count as work, and before the first call on
  // the port, so a frame without requests leaves it untouched.
  if (requests.reveals.empty() && !keyed && !flags.reveal_caret) return false;
  // Clearing has to come before the reveals, or it would wipe what they set up.
  port.clear_requests();
  for (const RevealRequest& r : requests.reveals) port.reveal(r);
  if (keyed || flags.reveal_caret) port.step();
  if (flags.reveal_caret) reveal_caret(port, flags);
  if (!requests.to_end.empty()) scroll_to_end(port, requests.to_end, flags);
  bool motion_active = false;
  if (!requests.pages.empty()) motion_active = page(port, requests.pages);
  if (!requests.offsets.empty()) offsets(port, requests.offsets, flags);
  // A frame with only reveals or a caret keeps its pending reveals.
  if (keyed) port.drop_pending_reveals();
  return motion_active;
}

}  // namespace kelp::commit::scroll_requests
