#include "kelp/commit/keep_in_place.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp_layout/keys/path_match.h"

namespace kelp::commit::keep_in_place {
namespace {

constexpr float kLeastScale = 1e-4f;
constexpr double kSamePlace = 0.5;  // passes after the first leave a container this near alone
constexpr int kPasses = 4;

bool vertical_container(const FlatNode& n) { return n.visual && n.visual->scrolls_y(); }

bool sticks_to_end(const FlatNode& n) { return n.visual && n.visual->scroll_kind == el::ScrollKind::StickToEnd; }

// The first node the key names (exactly, or by the key-path rule) that is not leaving.
std::optional<std::uint32_t> target_of(const CaptureInputs& in, std::string_view key) {
  for (std::uint32_t i = 0; i < in.nodes.size(); ++i) {
    const FlatNode& n = in.nodes[i];
    const bool named = n.key_path == key || kelp_layout::path_matches_key(key, n.key_path, n.key);
    if (named && !in.is_exiting(i)) return i;
  }
  return std::nullopt;
}

// From the node's parent up, the first vertical scroll container.
std::optional<std::uint32_t> container_above(std::span<const FlatNode> nodes, std::uint32_t node) {
  for (std::optional<std::uint32_t> at = nodes[node].parent; at; at = nodes[*at].parent) {
    if (vertical_container(nodes[*at])) return at;
  }
  return std::nullopt;
}

bool covers(std::span<const float> table, std::size_t n) { return table.size() == n; }
bool covers(std::span<const el::Rect> table, std::size_t n) { return table.size() == n; }

// The stuck top-sticky node between the target and its container, with its drawn top
// below the container's in the container's scale.
struct StuckPart {
  std::string key;
  float offset = 0;
};
std::optional<StuckPart> stuck_part(const CaptureInputs& in, std::uint32_t target, std::uint32_t container,
                                    std::span<const ScrollRequest> pending) {
  const DrawnGeometry& d = in.drawn;
  if (!d.sticky_tracking || !covers(d.shifts, in.nodes.size())) return std::nullopt;
  for (std::optional<std::uint32_t> at = target; at && *at != container; at = in.nodes[*at].parent) {
    if (!(d.shifts[*at] > 0)) continue;
    const std::optional<StickyPlacement> spec = spec_of(in.nodes[*at], pending);
    if (!spec || spec->edge != el::StickyEdge::Top) continue;
    const float scale = container < d.scales.size() ? d.scales[container] : 1.0f;
    return StuckPart{.key = in.nodes[*at].key_path,
                     .offset = (d.rects[*at].y - d.rects[container].y) / std::max(scale, kLeastScale)};
  }
  return std::nullopt;
}

// The row of a virtual stack the target lies in, below the container.
std::optional<runtime::scroll_requests::RowPart> row_part(const CaptureInputs& in, std::uint32_t target,
                                                          std::uint32_t container) {
  for (std::uint32_t at = target; at != container;) {
    const std::optional<std::uint32_t> parent = in.nodes[at].parent;
    if (!parent) return std::nullopt;
    if (in.is_virtual_stack(in.nodes[*parent].key_path)) {
      const FlatNode& row = in.nodes[at];
      return runtime::scroll_requests::RowPart{.list = in.nodes[*parent].key_path,
                                               .row_key = row.key ? std::string(*row.key) : std::string(),
                                               .offset_in_row = in.nodes[target].rect.y0 - row.rect.y0};
    }
    at = *parent;
  }
  return std::nullopt;
}

// One key against the last paint; none when it names no element in a vertical container.
void capture_key(const CaptureInputs& in, std::string_view key, PendingScroll& pending) {
  const std::optional<std::uint32_t> target = target_of(in, key);
  if (!target) return;
  const std::optional<std::uint32_t> container = container_above(in.nodes, *target);
  if (!container) return;
  const std::optional<StuckPart> stuck = stuck_part(in, *target, *container, pending.requests);
  const std::string& container_key = in.nodes[*container].key_path;
  std::erase_if(pending.requests, [&](const ScrollRequest& q) { return q.container == container_key; });
  std::erase_if(pending.reveals, [&](const auto& r) { return r.container == container_key; });
  const el::Rect& drawn_target = in.drawn.rects[*target];
  const el::Rect& drawn_container = in.drawn.rects[*container];
  pending.requests.push_back({.target = in.nodes[*target].key_path,
                              .container = container_key,
                              .row = row_part(in, *target, *container),
                              .sticky_key = stuck ? std::optional(stuck->key) : std::nullopt,
                              .sticky_offset = stuck ? stuck->offset : 0.0f,
                              .relative_top = drawn_target.y - drawn_container.y});
}

std::optional<std::uint32_t> container_named(std::span<const FlatNode> nodes, std::string_view key) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == key && vertical_container(nodes[i])) return i;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> node_at_path(std::span<const FlatNode> nodes, std::string_view path) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == path) return i;
  }
  return std::nullopt;
}

// A built target is placed by the paint; here a request for it only holds the pin of
// a container whose stack grows, so that the growth does not carry the target away.
void hold_live(scroll_requests::ScrollPort& port, std::uint32_t target, std::uint32_t container) {
  const std::span<const FlatNode> nodes = port.nodes();
  if (!nodes[target].parent || container_above(nodes, target) != container) return;
  if (!port.stack_growing(container)) return;
  if (scroll_requests::ContainerScroll* s = port.state(nodes[container].id)) s->pinned = false;
}

// A target in a row that is not built goes where its row puts it; true when the
// container moved.
bool place_row(scroll_requests::ScrollPort& port, const ScrollRequest& q, std::uint32_t container, int pass) {
  if (!q.row) return false;
  const std::optional<float> row_top = port.row_top(q.row->list, q.row->row_key);
  if (!row_top) return false;
  const FlatNode& c = port.nodes()[container];
  scroll_requests::ContainerScroll* s = port.state(c.id);
  if (!s) return false;
  const double wanted = static_cast<double>(*row_top + q.row->offset_in_row) - q.relative_top;
  s->moved_by_request = true;
  const double to = std::clamp(wanted, 0.0, s->y.max);
  if (pass > 0 && std::fabs(to - s->y.offset) < kSamePlace) return false;
  s->y.velocity.reset();
  s->y.target.reset();
  s->animating = false;
  s->y.offset = to;
  s->pinned = sticks_to_end(c) && to >= s->y.max - 0.5;
  return true;
}

}  // namespace

std::optional<StickyPlacement> spec_of(const FlatNode& node, std::span<const ScrollRequest> pending) {
  for (const ScrollRequest& q : pending) {
    if (q.sticky_key && *q.sticky_key == node.key_path) {
      return StickyPlacement{.inset = q.sticky_offset, .edge = el::StickyEdge::Top, .flag = 0};
    }
  }
  if (!node.visual || !node.visual->sticky || !node.visual->sticky->edge) return std::nullopt;
  const el::StickySpec& spec = *node.visual->sticky;
  return StickyPlacement{.inset = spec.inset, .edge = *spec.edge, .flag = spec.flag};
}

void capture(const CaptureInputs& in, std::vector<std::string> keys, PendingScroll& pending) {
  const std::size_t n = in.nodes.size();
  if (!in.drawn.current || !covers(in.drawn.rects, n)) return;
  for (const std::string& key : keys) capture_key(in, key, pending);
}

void process_requests(scroll_requests::ScrollPort& port, std::vector<ScrollRequest>& pending) {
  if (pending.empty()) return;
  std::vector<ScrollRequest> taken = std::exchange(pending, {});
  for (int pass = 0; pass < kPasses; ++pass) {
    // The step sees which containers have requests; what it queued meanwhile is dropped.
    pending = std::move(taken);
    port.step();
    taken = std::exchange(pending, {});
    bool changed = false;
    for (const ScrollRequest& q : taken) {
      const std::span<const FlatNode> nodes = port.nodes();
      const std::optional<std::uint32_t> c = container_named(nodes, q.container);
      if (!c) continue;
      if (const std::optional<std::uint32_t> live = node_at_path(nodes, q.target)) {
        hold_live(port, *live, *c);
        continue;
      }
      changed = place_row(port, q, *c, pass) || changed;
    }
    if (!changed || !port.needs_rows()) break;
    port.commit();
  }
  pending = std::move(taken);
}

}  // namespace kelp::commit::keep_in_place
