#include "kelp/commit/reveal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp_layout/keys/path_match.h"

namespace kelp::commit::reveal {
namespace {

using scroll_requests::ContainerScroll;
using scroll_requests::RevealRequest;
using scroll_requests::ScrollPort;
using runtime::scroll_requests::RevealRecord;
using Records = std::vector<RevealRecord>;

// A pass that moved no more than this left the container where it was.
constexpr double kStill = 0.5;
// Passes after the first, each after a commit that built new rows.
constexpr int kFurtherPasses = 8;
// A pending reveal moves its container when its place changed by this much.
constexpr double kRetarget = 1.0 / 64.0;
// The angular frequency of the default settle spring, 2π / 0.32 s.
constexpr double kOmega = 2.0 * std::numbers::pi / 0.32;

// Whether `path` has `scope` as one of its "/"-separated segments (always without one).
bool has_segment(std::string_view path, const std::optional<std::string>& scope) {
  if (!scope) return true;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('/', start);
    if (path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == *scope) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// A target along one axis: an element, or the places a text anchor names.
struct Target {
  std::uint32_t node = 0;
  double start = 0;  // layout points, window space
  double length = 0;
};

// The first element `r.key` names whose parent lies under the scope, else the union of
// the places of the text anchor `r.key` within the scope; neither when leaving, unless
// `leaving_too`.
std::optional<Target> find_target(ScrollPort& port, const RevealRequest& r, bool vertical, bool leaving_too) {
  const std::span<const FlatNode> nodes = port.nodes();
  const auto under_scope = [&](std::uint32_t i) {
    const std::optional<std::uint32_t> p = nodes[i].parent;
    return !p || has_segment(nodes[*p].key_path, r.scope);
  };
  std::optional<std::uint32_t> element;
  if (leaving_too) {
    for (std::uint32_t i = 0; i < nodes.size() && !element; ++i) {
      const FlatNode& n = nodes[i];
      if ((n.key_path == r.key || kelp_layout::path_matches_key(r.key, n.key_path, n.key)) && under_scope(i)) element = i;
    }
  } else {
    element = scroll_requests::resolve_target(port, r.key, under_scope);
  }
  if (element) {
    const FlatNode& n = nodes[*element];
    return vertical ? Target{.node = *element, .start = n.rect.y0, .length = n.height()}
                    : Target{.node = *element, .start = n.rect.x0, .length = n.width()};
  }
  const std::optional<std::string_view> scope =
      r.scope ? std::optional<std::string_view>(*r.scope) : std::optional<std::string_view>();
  const std::optional<ScrollPort::Anchor> a = port.anchor(r.key, scope);
  if (!a || port.is_exiting(a->node)) return std::nullopt;
  return vertical ? Target{.node = a->node, .start = a->rect.y0, .length = std::max(a->rect.y1 - a->rect.y0, 0.0f)}
                  : Target{.node = a->node, .start = a->rect.x0, .length = std::max(a->rect.x1 - a->rect.x0, 0.0f)};
}

struct Found {
  Target target;
  std::uint32_t container = 0;
  ContainerScroll* state = nullptr;
};

// The target, and from its parent up the nearest container that scrolls on the axis.
std::optional<Found> find(ScrollPort& port, const RevealRequest& r, bool vertical) {
  const std::optional<Target> target = find_target(port, r, vertical, !vertical);
  if (!target) return std::nullopt;
  const std::span<const FlatNode> nodes = port.nodes();
  const std::optional<std::uint32_t> parent = nodes[target->node].parent;
  if (!parent) return std::nullopt;
  const std::optional<std::uint32_t> c = scroll_requests::container_of(nodes, *parent, !vertical, vertical);
  if (!c) return std::nullopt;
  ContainerScroll* s = port.state(nodes[*c].id);
  if (!s) return std::nullopt;
  return Found{.target = *target, .container = *c, .state = s};
}

float margin_of(const FlatNode& container) { return container.visual ? container.visual->values.reveal_margin : 0; }

// Where the content of `c` ends below its top: the lowest bottom of its live children.
double content_bottom(ScrollPort& port, std::uint32_t c) {
  const std::span<const FlatNode> nodes = port.nodes();
  double bottom = 0;
  for (std::uint32_t k = c + 1; k < nodes.size() && nodes[k].parent && *nodes[k].parent >= c; ++k) {
    if (nodes[k].parent == c && !port.is_exiting(k)) bottom = std::max(bottom, double{nodes[k].rect.y1 - nodes[c].rect.y0});
  }
  return bottom;
}

// A vertical target in its container's content, extended upward over the band that
// stuck headers cover at the container's top, with the container's viewport.
struct Placement {
  std::uint32_t container = 0;
  ContainerScroll* state = nullptr;
  Span span;
  double viewport = 0;        // the viewport's height
  double content_bottom = 0;  // where the container's content ends
};

std::optional<Placement> cover_band(ScrollPort& port, std::uint32_t container, ContainerScroll* state,
                                    std::string_view key, Span span, double viewport, double bottom) {
  const std::optional<float> cover = port.top_cover(port.nodes()[container].key_path, key);
  if (!cover) return std::nullopt;  // inside a stuck header in view: nothing to reveal
  return Placement{.container = container,
                   .state = state,
                   .span = {.start = span.start - *cover, .length = span.length + *cover},
                   .viewport = viewport,
                   .content_bottom = bottom};
}

// The target's placement: a built element or text anchor, else a row of a virtual stack
// that is not built yet, placed where the stack's row offsets put it.
std::optional<Placement> place_vertically(ScrollPort& port, const RevealRequest& r, bool rows_too) {
  const std::span<const FlatNode> nodes = port.nodes();
  if (const std::optional<Found> f = find(port, r, true)) {
    const FlatNode& c = nodes[f->container];
    return cover_band(port, f->container, f->state, r.key,
                      {.start = f->target.start - c.rect.y0, .length = f->target.length}, c.height(),
                      content_bottom(port, f->container));
  }
  if (!rows_too) return std::nullopt;
  const std::optional<ScrollPort::RowPlace> row = port.unbuilt_row(r.key, r.scope);
  if (!row) return std::nullopt;
  const auto c = std::ranges::find(nodes, row->viewport, &FlatNode::key_path);
  if (c == nodes.end()) return std::nullopt;
  ContainerScroll* state = port.state(c->id);
  if (!state) return std::nullopt;
  return cover_band(port, static_cast<std::uint32_t>(c - nodes.begin()), state, r.key,
                    {.start = row->start, .length = row->extent}, row->viewport_extent, row->content_end);
}

double vertical_offset(const Placement& p, const FlatNode& container, double offset, bool centre) {
  const Viewport view{.offset = offset, .length = p.viewport, .margin = margin_of(container)};
  return centre ? centred(p.span, view) : nearest_edge(p.span, view);
}

// Sideways there is no centring: the nearest edge, within the range.
double horizontal_offset(const Span& span, const FlatNode& container, const scroll_requests::AxisScroll& axis) {
  const Viewport view{.offset = axis.offset, .length = container.width(), .margin = margin_of(container)};
  return std::clamp(nearest_edge(span, view), 0.0, axis.max);
}

// A reveal that lands at the end of a container that sticks to its end (or one pinned
// there) keeps following that end: the target's own place reaches the last screenful.
bool lands_at_end(const Placement& p, const FlatNode& c, double to, bool centre) {
  const ContainerScroll& s = *p.state;
  if (!c.visual || c.visual->scroll_kind != el::ScrollKind::StickToEnd) return false;
  if (!s.pinned && to < s.y.max - kStill) return false;
  const double end = std::max(p.content_bottom - p.viewport, 0.0);
  return std::min(end, std::max(0.0, vertical_offset(p, c, s.y.offset, centre))) >= end - kStill;
}

void stop_vertical_motion(ContainerScroll& s) {
  s.y.velocity.reset();
  s.y.target.reset();
  s.animating = false;
}

// What the first pass found before it stopped the container's motion.
struct First {
  bool found = false;
  commit::NodeId container = 0;
  std::optional<float> spring_velocity;  // the settle spring's, when one ran
  double before = 0;                     // the offset before the pass
  double viewport = 0;
};

// The reveal stays pending for its container, in place of any earlier one there.
void keep_for_container(Records* pending, const RevealRequest& r, const std::string& container, bool pin) {
  if (!pending) return;
  std::erase_if(*pending, [&](const RevealRecord& q) { return q.container == container; });
  pending->push_back({.key = r.key, .container = container, .scope = r.scope, .centre = r.centre, .bottom_pin = pin});
}

// A later pass may find the reveal landing at the end after all.
void raise_pin(Records* pending, const std::string& container, bool pin) {
  if (!pending || !pin) return;
  const auto rec = std::ranges::find(*pending, container, &RevealRecord::container);
  if (rec != pending->end()) rec->bottom_pin = true;
}

// One vertical pass; `again` when it moved the container and a commit built new rows,
// so the target's place is worth computing again.
bool vertical_pass(ScrollPort& port, const RevealRequest& r, First* first, Records* pending) {
  const std::optional<Placement> p = place_vertically(port, r, true);
  if (!p) return false;
  ContainerScroll& s = *p->state;
  const FlatNode& c = port.nodes()[p->container];
  if (first) {
    *first = First{.found = true,
                   .container = c.id,
                   .spring_velocity = s.y.target || s.animating ? std::optional(s.y.velocity.value_or(0.0f))
                                                                : std::nullopt,
                   .before = s.y.offset,
                   .viewport = p->viewport};
    stop_vertical_motion(s);
  }
  const double to = std::clamp(vertical_offset(*p, c, s.y.offset, r.centre), 0.0, s.y.max);
  const bool pin = lands_at_end(*p, c, to, r.centre);
  if (first) keep_for_container(pending, r, c.key_path, pin);
  else raise_pin(pending, c.key_path, pin);
  if (std::fabs(to - s.y.offset) < kStill) {
    if (first) s.pinned = false;
    return false;
  }
  s.y.offset = to;
  s.pinned = false;
  s.moved_by_request = true;
  stop_vertical_motion(s);
  if (!port.needs_rows()) return false;
  port.commit();
  port.step();
  return true;
}

// The container starts at most two viewports from its new place and springs there; a
// spring that already ran toward it keeps its speed, capped to what the default spring
// would reach from that distance.
void animate(ScrollPort& port, const First& first) {
  ContainerScroll* s = port.state(first.container);
  if (!s) return;
  const double to = s->y.offset;
  if (std::fabs(to - first.before) <= kStill) return;
  const double from = std::clamp(first.before, to - 2.0 * first.viewport, to + 2.0 * first.viewport);
  const auto d = static_cast<float>(from - to);
  float g = first.spring_velocity.value_or(0.0f);
  if (g * d < 0.0f && std::fabs(g) > std::fabs(d) * static_cast<float>(kOmega)) {
    g = -std::copysign(std::fabs(d) * static_cast<float>(kOmega), d);
  }
  s->y.offset = from;
  s->y.target = to;
  s->y.velocity = g;
  s->spring.reset();
  s->animating = false;
  s->collapse_settle = false;
  s->pinned = false;
  s->moved_by_request = true;
  if (port.needs_rows()) port.commit();
}

// Sideways the container jumps by the nearest-edge rule, without centring or animation.
void horizontal_pass(ScrollPort& port, const RevealRequest& r) {
  const std::optional<Found> f = find(port, r, false);
  if (!f) return;
  ContainerScroll& s = *f->state;
  const std::span<const FlatNode> nodes = port.nodes();
  const FlatNode& c = nodes[f->container];
  const Span span{.start = f->target.start - c.rect.x0, .length = f->target.length};
  const double to = horizontal_offset(span, c, s.x);
  if (to == s.x.offset) return;
  s.x.offset = to;
  s.x.velocity.reset();
  s.x.target.reset();
  s.moved_by_request = true;
}

}  // namespace

double nearest_edge(Span target, Viewport view) {
  const double half = std::max((view.length - target.length) * 0.5, 0.0);
  const double m = std::min(static_cast<double>(view.margin), half);
  const double lo = target.start - m;
  const double hi = target.start + target.length + m;
  const double cur = view.offset;
  if (lo <= cur && cur + view.length <= hi) return cur;
  if (cur > lo) return lo;
  if (hi > cur + view.length) return hi - view.length;
  return cur;
}

double centred(Span target, Viewport view) {
  const double half = std::max((view.length - target.length) * 0.5, 0.0);
  return std::max(target.start - half, 0.0);
}

void apply_request(ScrollPort& port, const RevealRequest& request, bool motion_off, Records* pending) {
  First first;
  bool again = vertical_pass(port, request, &first, pending);
  for (int pass = 0; again && pass < kFurtherPasses; ++pass) again = vertical_pass(port, request, nullptr, pending);
  if (!motion_off && first.found) animate(port, first);
  horizontal_pass(port, request);
}

bool correct_pending(ScrollPort& port, const Records& pending) {
  bool moved = false;
  for (const RevealRecord& rec : pending) {
    const RevealRequest r{.key = rec.key, .scope = rec.scope, .centre = rec.centre};
    const std::optional<Placement> p = place_vertically(port, r, false);
    if (!p) continue;
    const FlatNode& c = port.nodes()[p->container];
    if (c.key_path != rec.container) continue;
    ContainerScroll& s = *p->state;
    const double to = std::clamp(vertical_offset(*p, c, s.y.offset, rec.centre), 0.0, s.y.max);
    // While the container's stack grows, the reveal, not the end, decides where it stands.
    const bool growing = port.stack_growing(p->container);
    if (s.y.target) {
      // A running spring aims at the new place instead of the container jumping; a
      // speed toward it is capped so that the spring does not overshoot.
      if (std::fabs(to - *s.y.target) >= kRetarget) {
        s.y.target = to;
        const auto d = static_cast<float>(s.y.offset - to);
        const bool own = s.spring && s.spring->duration > 0;
        const double omega = own ? 2.0 * std::numbers::pi / s.spring->duration : kOmega;
        const float v = s.y.velocity.value_or(0.0f);
        if (v * d < 0.0f && std::fabs(v) > std::fabs(d) * static_cast<float>(omega)) {
          s.y.velocity = -std::copysign(std::fabs(d) * static_cast<float>(omega), d);
        }
      }
      continue;
    }
    if (std::fabs(to - s.y.offset) < kRetarget) {
      if (growing) s.pinned = false;
      continue;
    }
    s.y.offset = to;
    s.y.velocity.reset();
    s.animating = false;
    s.pinned = !growing && c.visual->scroll_kind == el::ScrollKind::StickToEnd && to >= s.y.max - kStill;
    s.moved_by_request = true;
    moved = true;
  }
  return moved;
}

bool keep_pending(ScrollPort& port, const RevealRecord& record, const std::function<bool(std::uint32_t)>& animating) {
  const std::span<const FlatNode> nodes = port.nodes();
  const auto c = std::ranges::find(nodes, record.container, &FlatNode::key_path);
  if (c == nodes.end()) return false;
  const auto index = static_cast<std::uint32_t>(c - nodes.begin());
  if (const ContainerScroll* s = port.state(c->id); s && s->y.target) return true;
  if (!animating(index)) return false;
  const RevealRequest r{.key = record.key, .scope = record.scope};
  const std::optional<Found> f = find(port, r, true);
  return f && f->container == index;
}

}  // namespace kelp::commit::reveal
