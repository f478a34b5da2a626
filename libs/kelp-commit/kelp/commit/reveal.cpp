#include "kelp/commit/reveal.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::reveal {
namespace {

using scroll_requests::ContainerScroll;
using scroll_requests::ScrollPort;

// A pass that moved no more than this left the container where it was.
constexpr double kStill = 0.5;
// Passes after the first, each after a commit that built new rows.
constexpr int kFurtherPasses = 8;

struct Found {
  std::uint32_t target = 0;
  std::uint32_t container = 0;
  ContainerScroll* state = nullptr;
};

// The target and, from its parent up, the nearest container that scrolls on the axis.
std::optional<Found> find(ScrollPort& port, std::string_view key, bool vertical) {
  const std::optional<std::uint32_t> target = scroll_requests::resolve_target(port, key);
  if (!target) return std::nullopt;
  const std::span<const FlatNode> nodes = port.nodes();
  const std::optional<std::uint32_t> parent = nodes[*target].parent;
  if (!parent) return std::nullopt;
  const std::optional<std::uint32_t> c = scroll_requests::container_of(nodes, *parent, !vertical, vertical);
  if (!c) return std::nullopt;
  ContainerScroll* s = port.state(nodes[*c].id);
  if (!s) return std::nullopt;
  return Found{.target = *target, .container = *c, .state = s};
}

float margin_of(const FlatNode& container) { return container.visual ? container.visual->values.reveal_margin : 0; }

double new_offset(const FlatNode& target, const FlatNode& container, const scroll_requests::AxisScroll& axis,
                  bool vertical) {
  const Span span = vertical ? Span{.start = target.rect.y0 - container.rect.y0, .length = target.height()}
                             : Span{.start = target.rect.x0 - container.rect.x0, .length = target.width()};
  const Viewport view{.offset = axis.offset,
                      .length = vertical ? container.height() : container.width(),
                      .margin = margin_of(container)};
  return std::clamp(nearest_edge(span, view), 0.0, axis.max);
}

void stop_vertical_motion(ContainerScroll& s) {
  s.y.velocity.reset();
  s.y.target.reset();
  s.animating = false;
}

// One vertical pass; true when it moved the container and a commit built new rows, so
// the target's place is worth computing again.
bool vertical_pass(ScrollPort& port, std::string_view key, bool first) {
  const std::optional<Found> f = find(port, key, true);
  if (!f) return false;
  ContainerScroll& s = *f->state;
  if (first) stop_vertical_motion(s);
  const std::span<const FlatNode> nodes = port.nodes();
  const double to = new_offset(nodes[f->target], nodes[f->container], s.y, true);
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

// Sideways the container jumps by the same rule, without centring or animation.
void horizontal_pass(ScrollPort& port, std::string_view key) {
  const std::optional<Found> f = find(port, key, false);
  if (!f) return;
  ContainerScroll& s = *f->state;
  const std::span<const FlatNode> nodes = port.nodes();
  const double to = new_offset(nodes[f->target], nodes[f->container], s.x, false);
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

void apply_request(ScrollPort& port, const scroll_requests::RevealRequest& request) {
  bool again = vertical_pass(port, request.key, true);
  for (int pass = 0; again && pass < kFurtherPasses; ++pass) again = vertical_pass(port, request.key, false);
  horizontal_pass(port, request.key);
}

}  // namespace kelp::commit::reveal
