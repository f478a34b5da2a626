/*
 * Answers questions about the flat node list: which node is hit at a point, how key paths compare,
 * whether the frame's root is dark, which leaves draw nothing and where a key path's node lies.
 * Point queries pass through `resolve_point_queries`, which asks `hit_at` for each one and calls
 * its reply; `hit_at` tries nodes from the last painted to the first and accepts the first that
 * passes `hittable`. Parents are indices into the same list, so a walk up the tree needs no other
 * structure.
 */
#include "kelp/runtime/reads/elements.h"

#include <cmath>

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/control.h"
#include "kelp/runtime/index/flat_keys.h"

namespace kelp::runtime {
namespace elements {
namespace {

bool inside_scope(std::span<const commit::FlatNode> nodes, std::uint32_t d, std::uint32_t scope) {
  for (std::optional<std::uint32_t> at = d; at; at = nodes[*at].parent) {
    if (*at == scope) return true;
  }
  return false;
}

bool hittable(const HitScene& scene, const PointQuery& q, std::optional<std::uint32_t> scope, std::uint32_t d) {
  if (scope && !inside_scope(scene.nodes, d, *scope)) return false;
  if (d >= scene.drawn.size() || d >= scene.paint.size()) return false;
  if (!q.include_transparent && !(scene.paint[d].opacity > 0)) return false;  // NaN fails too
  if (scene.is_exiting && scene.is_exiting(d)) return false;
  // Without a `node_contains` test nothing can be hit.
  return scene.node_contains && scene.node_contains(d, q.x, q.y);
}

// At least one digit must follow the mark: "#12" is an index segment, "#" and "#a" are not.
bool is_index_segment(std::string_view s) {
  return s.size() > 1 && s.front() == '#' &&
         s.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// The next "/"-separated segment of `rest`, consumed; none at the end.
std::optional<std::string_view> next_segment(std::string_view& rest, bool& done) {
  // The flag tells a used-up path from an empty last segment: "a/" gives "a", then "", then none,
  // and an empty path gives one empty segment.
  if (done) return std::nullopt;
  const std::size_t slash = rest.find('/');
  const std::string_view segment = rest.substr(0, slash);
  if (slash == std::string_view::npos) {
    done = true;
  } else {
    rest.remove_prefix(slash + 1);
  }
  return segment;
}

// The last "/"-separated segment of `rest`, consumed; none once the first was taken.
std::optional<std::string_view> last_segment(std::string_view& rest, bool& done) {
  if (done) return std::nullopt;
  const std::size_t slash = rest.rfind('/');
  if (slash == std::string_view::npos) {
    done = true;
    return rest;
  }
  const std::string_view segment = rest.substr(slash + 1);
  // Cuts the slash off together with the segment, so "a/b" leaves "a".
  rest.remove_suffix(rest.size() - slash);
  return segment;
}

}  // namespace

std::optional<std::uint32_t> hit_at(const HitScene& scene, const PointQuery& q) {
  std::optional<std::uint32_t> scope;
  if (q.scope) {
    // The first match in list order becomes the scope.
    for (std::uint32_t i = 0; i < scene.nodes.size() && !scope; ++i) {
      if (path_matches_key(*q.scope, scene.nodes[i].key_path, scene.nodes[i].key)) scope = i;
    }
    // A scope that matches no node gives no hit, rather than a search of the whole scene.
    if (!scope) return std::nullopt;
  }
  // With no paint order given, list order stands in for it, so later nodes count as painted on
  // top.
  const std::size_t count = scene.paint_order.empty() ? scene.nodes.size() : scene.paint_order.size();
  for (std::size_t k = count; k-- > 0;) {
    const std::size_t d = scene.paint_order.empty() ? k : scene.paint_order[k];
    if (d >= scene.nodes.size()) base::fatal("element query: a paint-order entry lies outside the node list");
    if (hittable(scene, q, scope, static_cast<std::uint32_t>(d))) return static_cast<std::uint32_t>(d);
  }
  return std::nullopt;
}

void resolve_point_queries(std::vector<PointQuery>& queries, const HitScene& scene, const el::HandlerStates& states,
                           Tx& tx, std::vector<PointQuery>& pending, bool& needs_commit) {
  // The queue is emptied before any reply runs, so queries added meanwhile land in a separate
  // vector and do not disturb this loop.
  std::vector<PointQuery> now = std::exchange(queries, {});
  for (PointQuery& q : now) {
    if (!q.reply || !q.reply->has_value()) continue;  // already answered through a shared cell
    std::optional<PointAnswer> answer;
    if (const std::optional<std::uint32_t> hit = hit_at(scene, q)) {
      const commit::FlatNode& node = scene.nodes[*hit];
      answer = PointAnswer{.key_path = node.key_path, .key = node.key.copy()};
    }
    // The reply is moved out and its cell cleared before the call, so another query sharing the
    // cell is skipped and the reply runs once.
    PointReply reply = std::move(**q.reply);
    q.reply->reset();
    reply(states, tx, std::move(answer));
    needs_commit = true;
  }
  // The list's storage goes back empty; what the replies queued waits for a later pass.
  std::ranges::move(queries, std::back_inserter(pending));
  now.clear();
  queries = std::move(now);
}

// Compares whole segments from the right and passes over index segments in the path, so
// "list/#2/row" ends with "list/row" but not with "ow".
bool path_ends_with(std::string_view key_path, std::string_view target) {
  std::string_view path = key_path, tail = target;
  bool path_done = false, tail_done = false;
  while (const std::optional<std::string_view> want = last_segment(tail, tail_done)) {
    std::optional<std::string_view> have = last_segment(path, path_done);
    while (have && is_index_segment(*have)) have = last_segment(path, path_done);
    if (!have || *have != *want) return false;
  }
  return true;
}

// The same comparison from the left: "list/#0/row/label" matches the selector "list/row". What is
// left of the path after the selector ends is not looked at.
bool keyed_prefix_match(std::string_view key_path, std::string_view selector) {
  std::string_view path = key_path, sel = selector;
  bool path_done = false, sel_done = false;
  while (const std::optional<std::string_view> want = next_segment(sel, sel_done)) {
    std::optional<std::string_view> have = next_segment(path, path_done);
    while (have && is_index_segment(*have)) have = next_segment(path, path_done);
    if (!have || *have != *want) return false;
  }
  return true;
}

}  // namespace elements

std::optional<std::size_t> frame_root(std::span<const commit::FlatNode> nodes, std::optional<std::size_t> playground_root) {
  // A given playground root wins. Otherwise the root is node 1 when node 0 has the frame's key,
  // else node 0; a list holding the frame node alone has no root, since 1 is past its end.
  const std::size_t root = playground_root ? *playground_root
                           : (!nodes.empty() && nodes[0].key == std::optional<std::string>("kelp-frame")) ? 1
                                                                                                          : 0;
  if (root >= nodes.size()) return std::nullopt;
  return root;
}

std::optional<bool> frame_root_is_dark(bool transparent_window, std::span<const commit::FlatNode> nodes,
                                       std::optional<std::size_t> playground_root,
                                       const std::function<std::optional<el::Color>(commit::NodeId)>& animated_fill) {
  if (transparent_window) return std::nullopt;
  const std::optional<std::size_t> root = frame_root(nodes, playground_root);
  if (!root) return std::nullopt;
  const commit::FlatNode& node = nodes[*root];
  el::Color c = paint_of(node).background;
  if (animated_fill) {
    // An animated fill replaces the node's own background, alpha included, before the tests below.
    if (const std::optional<el::Color> animated = animated_fill(node.id)) c = *animated;
  }
  // A fill at half alpha or less gives no answer, and neither does a NaN alpha, which fails the
  // comparison.
  if (!(c.a > 0.5f)) return std::nullopt;
  // The weights add up to 1, so a grey of 0.2 gives 0.2 and is dark, while a grey of 0.3 is not.
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b < 0.25f;
}

namespace {

bool border_invisible(const el::PaintProps& p) {
  if (p.border_width == 0) return true;
  // Per-side settings keep a border visible even when its common colour is transparent, but not
  // when its width is 0.
  const bool per_side_set = p.decoration && p.decoration->per_side;
  return p.border_color.a == 0 && !per_side_set;
}

bool decoration_empty(const el::Rc<el::Decoration>& d) {
  return !d || (d->shadows.empty() && !d->gradient && !d->shape && d->icon == nullptr && !d->border_dash && !d->point);
}

bool draws_nothing(const commit::FlatNode& n) {
  if (n.text || n.edit) return false;
  // A focusable node counts as drawing something even if its paint is empty.
  if (n.interaction && n.interaction->focusable != 0) return false;
  const el::PaintProps& p = commit::paint_of(n);
  return p.background.a == 0 && border_invisible(p) && decoration_empty(p.decoration) && p.further_colors[0].a == 0 &&
         p.further_colors[1].a == 0;
}

}  // namespace

void empty_leaf_paths(std::span<const commit::FlatNode> nodes, std::span<const std::uint8_t> has_children,
                      std::unordered_set<std::string>& set) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // A node past the end of `has_children` is taken for a leaf. Paths are added to `set`, and
    // what it already held stays.
    if (i < has_children.size() && has_children[i] != 0) continue;
    if (draws_nothing(nodes[i])) set.insert(nodes[i].key_path);
  }
}

std::unordered_set<std::string> empty_leaf_paths(std::span<const commit::FlatNode> nodes) {
  std::vector<std::uint8_t> parents(nodes.size(), 0);
  for (const commit::FlatNode& n : nodes) {
    // `at` throws on a parent index outside the list instead of writing past the vector.
    if (n.parent) parents.at(*n.parent) = 1;
  }
  std::unordered_set<std::string> set;
  empty_leaf_paths(nodes, parents, set);
  return set;
}

std::optional<std::uint32_t> node_for_key_path(const commit::PathMap& ids,
                                               const commit::IdIndex& index,
                                               std::span<const commit::FlatNode> nodes, std::string_view key_path) {
  if (ids.empty()) return std::nullopt;
  const auto id = ids.find(key_path);
  if (id == ids.end()) return std::nullopt;
  const auto at = index.find(id->second);
  // The maps may not match this list, so the index is checked against its length and the node
  // there must still carry the same path.
  if (at == index.end() || at->second >= nodes.size() || nodes[at->second].key_path != key_path) return std::nullopt;
  return at->second;
}

}  // namespace kelp::runtime
