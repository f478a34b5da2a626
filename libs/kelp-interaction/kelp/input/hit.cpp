/*
 * Answers hit-test questions from the flat node list and the regions, clips and layers that paint
 * recorded. Points arrive in window points, while clips and layer transforms are in device pixels,
 * so they are divided or multiplied by the view's scale where the two meet. A node in a turned
 * layer is tested by carrying the point back into the layer's space instead of turning the
 * rectangle. Region searches run from the last recorded region to the first, since later ones lie
 * on top, and map node ids to list positions through the painted index. Key searches walk the node
 * list instead and need retained state.
 */
#include "kelp/input/hit.h"

#include <algorithm>
#include <string>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/handlers.h"
#include "kelp/el/text_body.h"

namespace kelp::input::hit {
namespace {

using runtime::TurnedLayer;

constexpr float kUnbounded = 1e6f;
// Floor for a painted scale used as a divisor, so a node drawn at scale 0 still yields finite
// local coordinates: an offset of 25 becomes 250000.
constexpr float kMinScale = 1e-4f;

// Rectangles that share an edge never both claim a point on it. An empty or inverted rectangle,
// which clipping can produce, contains nothing.
bool inside(const Rect& r, Point p) { return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1; }

draw::Vec4 as_vec(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }
Rect as_rect(const draw::Vec4& v) { return {.x0 = v.x, .y0 = v.y, .x1 = v.z, .y1 = v.w}; }

// A device-pixel rectangle in points.
Rect to_points(const draw::Vec4& c, float s) { return {.x0 = c.x / s, .y0 = c.y / s, .x1 = c.z / s, .y1 = c.w / s}; }
Rect unbounded(float s) { return to_points(draw::CLIP_UNBOUNDED, s); }

// Larger minimum, smaller maximum; a NaN bound of `clip` yields `rect`'s.
Rect clipped(const Rect& rect, const Rect& clip) { return as_rect(runtime::turn::intersect(as_vec(rect), as_vec(clip))); }

// The turned layer node `i` is drawn in, when paint made one for it.
const TurnedLayer* layer_of(const HitView& v, std::uint32_t i) {
  const window_state::PaintedInput& pi = *v.painted;
  if (pi.layers.empty() || i >= pi.drawn.size()) return nullptr;
  // Layer numbers start at 1, with 0 for a node outside any turned layer; number n is stored at n
  // - 1.
  const std::uint32_t n = pi.drawn[i].layer;
  if (n == 0 || n > pi.layers.size()) return nullptr;
  return &pi.layers[n - 1];
}

// A window point in the layer's own space: the rotation's transpose undoes it.
Point into_layer(const TurnedLayer& layer, Point p, float s) {
  // The transform's translation is in device pixels, so the point is scaled up first and the
  // result divided back to points. The transpose equals the inverse only for a pure rotation, so
  // this relies on the layer transform having no scale or shear.
  const runtime::Affine& m = layer.transform;
  const float qx = p.x * s - m.tx;
  const float qy = p.y * s - m.ty;
  return {.x = (m.a * qx + m.c * qy) / s, .y = (m.b * qx + m.d * qy) / s};
}

// Position of a node id in the current list. An id that paint did not index, or whose position is
// past the end of the list, gives none, so callers may use the result on the nodes directly.
std::optional<std::uint32_t> index_of(const HitView& v, NodeId id) {
  const auto& index = v.painted->index;
  if (index.empty()) return std::nullopt;
  const auto it = index.find(id);
  if (it == index.end() || it->second >= v.nodes.size()) return std::nullopt;
  return it->second;
}

bool exiting(const HitView& v, std::uint32_t i) { return v.is_exiting && v.is_exiting(i); }
// Without a mask every node passes. A mask shorter than the list leaves the nodes past its end
// outside the modal.
bool in_modal(const HitView& v, std::uint32_t i) { return !v.modal || (i < v.modal->size() && (*v.modal)[i] != 0); }

bool has_pointer_handler(const commit::FlatNode& n) {
  const el::Handlers* h = n.handlers.get();
  return h != nullptr && (h->on_press || h->on_double_press || h->on_hover || h->on_drag || h->drag_out ||
                          h->on_held_press);
}
// The handlers that make a node a target on their own: pointer handlers or a text field.
bool has_own_target(const commit::FlatNode& n) { return has_pointer_handler(n) || n.edit; }
bool interactive(const commit::FlatNode& n) { return n.interaction && n.interaction->interactive != 0; }
bool has_dismiss(const commit::FlatNode& n) { return n.handlers && n.handlers->on_dismiss.has_value(); }

// The rectangle is in the drawing space of its node. When paint made no layers that is window
// space, and the id lookup is skipped.
bool region_contains(const HitView& v, NodeId id, const Rect& rect, Point p) {
  return v.painted->layers.empty() ? inside(rect, p) : keyed_rect_contains(v, id, rect, p);
}

// Strict: the walk starts at the node's parent, so a node is not its own ancestor.
bool is_ancestor(std::span<const commit::FlatNode> nodes, std::uint32_t ancestor, std::uint32_t node) {
  for (std::optional<std::uint32_t> a = nodes[node].parent; a; a = nodes[*a].parent)
    if (*a == ancestor) return true;
  return false;
}

// The node and its whole parent chain must have retained state; one ancestor without it is enough
// to fail. With no callback nothing is live, and every key search comes back empty.
bool live(const HitView& v, std::uint32_t i) {
  if (!v.retained) return false;
  for (std::optional<std::uint32_t> a = i; a; a = v.nodes[*a].parent)
    if (!v.retained(v.nodes[*a].id)) return false;
  return true;
}

// The first live, not exiting node with exactly this key path.
std::optional<std::uint32_t> first_live(const HitView& v, std::string_view key) {
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    const std::string& path = v.nodes[i].key_path;
    if (path.size() != key.size() || path != key) continue;
    if (!exiting(v, i) && live(v, i)) return i;
  }
  return std::nullopt;
}

// A field counts when it is interactive or has a binding. The focus check can only rule it out,
// and an absent callback rules out nothing.
bool editable(const HitView& v, std::uint32_t i) {
  const commit::FlatNode& n = v.nodes[i];
  if (!n.edit || !(interactive(n) || n.edit->field_callbacks.binding)) return false;
  return !v.is_focusable || v.is_focusable(i);
}

}  // namespace

const commit::FlatNode& node_at(const HitView& v, std::uint32_t i) {
  if (i >= v.nodes.size())
    base::fatal("index out of bounds: the len is " + std::to_string(v.nodes.size()) + " but the index is " +
                std::to_string(i));
  return v.nodes[i];
}

// The position must be within the list; it is not checked here as node_at does.
bool eligible(const HitView& v, std::uint32_t node) {
  return !exiting(v, node) && !v.nodes[node].hidden && in_modal(v, node);
}

bool is_selectable_text(const commit::FlatNode& n) {
  return n.text && n.text->selectable != 0 && n.text->click_select_off == 0 && !n.edit;
}

bool is_pointer_target(const commit::FlatNode& n) {
  // A text's links take the pointer: paint gives a text with links but no other
  // target hit regions on its link lines only.
  return has_own_target(n) || (n.role == "button" && n.pressable) || n.role == "textbox" || n.pointer_target ||
         interactive(n) || has_dismiss(n) || is_selectable_text(n) || (n.text && !n.text->links.empty());
}

// Tests the rectangle as painted, cut by the parent's clip. For a node in a turned layer both are
// taken in the layer's space; otherwise both are in window space.
bool node_contains(const HitView& v, std::uint32_t node, Point p) {
  const window_state::PaintedInput& pi = *v.painted;
  const float s = v.scale;
  const commit::FlatNode& n = node_at(v, node);
  if (const TurnedLayer* layer = layer_of(v, node); layer && node < pi.turned.size()) {
    // The layer's own clip is in window space, so it is tested before the point is turned.
    if (!inside(to_points(layer->clip, s), p)) return false;
    const Point local = into_layer(*layer, p, s);
    Rect clip = unbounded(s);
    // The parent's clip applies only when the parent is drawn in the same layer; otherwise its
    // coordinates belong to another space.
    if (n.parent && *n.parent < pi.turned.size() && layer_of(v, *n.parent) == layer)
      clip = to_points(pi.turned[*n.parent].child_clip, s);
    return inside(clipped(pi.turned[node].rect, clip), local);
  }
  // The laid-out rectangle serves only until paint has recorded a visual one.
  Rect rect = n.rect;
  if (node < pi.visual.size()) {
    const el::Rect& f = pi.visual[node];
    rect = {.x0 = f.x, .y0 = f.y, .x1 = f.x + f.width, .y1 = f.y + f.height};
  }
  // At scale 2 a parent clip ending at 100 device pixels ends at 50 points, so a child spanning 40
  // to 80 can be hit only from 40 to 50.
  const Rect clip = n.parent && *n.parent < pi.drawn.size() ? to_points(pi.drawn[*n.parent].clip, s) : unbounded(s);
  return inside(clipped(rect, clip), p);
}

bool keyed_rect_contains(const HitView& v, NodeId id, const Rect& rect, Point p) {
  const std::optional<std::uint32_t> node = index_of(v, id);
  const TurnedLayer* layer = node ? layer_of(v, *node) : nullptr;
  // A node that is not indexed or not turned has its rectangle in window space already.
  if (!layer) return inside(rect, p);
  if (!inside(to_points(layer->clip, v.scale), p)) return false;
  return inside(rect, into_layer(*layer, p, v.scale));
}

std::pair<Rect, Point> layer_local(const HitView& v, std::uint32_t node, Point p) {
  const window_state::PaintedInput& pi = *v.painted;
  const commit::FlatNode& n = node_at(v, node);
  if (const TurnedLayer* layer = layer_of(v, node); layer && node < pi.turned.size())
    return {pi.turned[node].rect, into_layer(*layer, p, v.scale)};
  if (node < pi.visual.size()) {
    const el::Rect& f = pi.visual[node];
    // A painted rectangle with neither width nor height falls through to the laid-out one.
    if (f.width > 0 || f.height > 0) return {{.x0 = f.x, .y0 = f.y, .x1 = f.x + f.width, .y1 = f.y + f.height}, p};
  }
  return {n.rect, p};
}

Point to_local(const HitView& v, std::uint32_t node, Point p) {
  const window_state::PaintedInput& pi = *v.painted;
  const commit::FlatNode& n = node_at(v, node);
  // Before paint there is no drawn scale to undo, so the offset from the laid-out corner is the
  // answer.
  if (node >= pi.visual.size()) return {.x = p.x - n.rect.x0, .y = p.y - n.rect.y0};
  // Offsets are divided by the scale the node was drawn at: 25 points into a chip drawn at 0.5 is
  // 50 in its own coordinates.
  const float k = node < pi.drawn.size() ? std::max(pi.drawn[node].scale, kMinScale) : 1.0f;
  if (!pi.layers.empty()) {
    const auto [r, q] = layer_local(v, node, p);
    return {.x = (q.x - r.x0) / k, .y = (q.y - r.y0) / k};
  }
  const el::Rect& f = pi.visual[node];
  return {.x = (p.x - f.x) / k, .y = (p.y - f.y) / k};
}

Rect layer_rect_to_window(const HitView& v, NodeId id, const Rect& rect) {
  const std::optional<std::uint32_t> node = index_of(v, id);
  const TurnedLayer* layer = node ? layer_of(v, *node) : nullptr;
  if (!layer) return rect;
  const float s = v.scale;
  // The transform works in device pixels, so the corners are scaled up before mapping and the box
  // is scaled down after. The box encloses the turned rectangle, so it can cover points the node
  // itself does not, and it is cut to the layer's clip.
  const draw::Vec4 scaled{rect.x0 * s, rect.y0 * s, rect.x1 * s, rect.y1 * s};
  const draw::Vec4 box = runtime::turn::map_bounds(layer->transform, scaled);
  return clipped(to_points(box, s), to_points(layer->clip, s));
}

std::optional<std::uint32_t> region_at(const HitView& v, Point p) {
  const std::vector<window_state::HitRegion>& regions = v.painted->hit_regions;
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    // The first region that contains the point decides, even when its id has no node. Unlike
    // topmost_at, the search does not go on to the regions below.
    if (region_contains(v, it->id, it->rect, p)) return index_of(v, it->id);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> topmost_at(const HitView& v, Point p) {
  const std::vector<window_state::HitRegion>& regions = v.painted->hit_regions;
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    if (!region_contains(v, it->id, it->rect, p)) continue;
    const std::optional<std::uint32_t> node = index_of(v, it->id);
    // A region whose node is missing, ineligible or no pointer target lets the point through to
    // the next one down.
    if (!node || !eligible(v, *node) || !is_pointer_target(v.nodes[*node])) continue;
    return node;
  }
  return std::nullopt;
}

// A press on plain selectable text inside a clickable card goes to the card;
// a press on a link, or on text with handlers of its own, stays on the text.
std::optional<std::uint32_t> press_target_at(const HitView& v, Point p) {
  const std::optional<std::uint32_t> hit = topmost_at(v, p);
  if (!hit) return std::nullopt;
  const commit::FlatNode& n = v.nodes[*hit];
  if (!is_selectable_text(n) || has_own_target(n) || (v.link_at && v.link_at(*hit, p))) return hit;
  for (std::optional<std::uint32_t> a = n.parent; a; a = v.nodes[*a].parent) {
    const commit::FlatNode& up = v.nodes[*a];
    // Checked before the handlers, so an ancestor that is leaving, hidden, outside the modal or
    // has a dismiss handler ends the walk, and the text keeps the press even if a card lies
    // further up.
    if (!eligible(v, *a) || has_dismiss(up)) return hit;
    // Plain groups match neither test and are climbed through.
    if (has_own_target(up) || interactive(up)) return a;
  }
  return hit;
}

std::optional<std::uint32_t> editable_target(const HitView& v, std::uint32_t node) {
  const commit::FlatNode& n = node_at(v, node);
  if (n.edit) return editable(v, node) ? std::optional(node) : std::nullopt;
  if (n.role != "textbox") return std::nullopt;
  // A text box container edits its one field; with two or more it is unclear which.
  std::optional<std::uint32_t> found;
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    // Fields at any depth below the box count, but only editable ones: one editable field beside
    // one that is not still resolves.
    if (!editable(v, i) || !is_ancestor(v.nodes, node, i)) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

std::optional<std::uint32_t> find_by_key(const HitView& v, std::string_view key) { return first_live(v, key); }

std::optional<LiveNode> find_live_by_key(const HitView& v, std::string_view key) {
  const std::optional<std::uint32_t> node = first_live(v, key);
  if (!node) return std::nullopt;
  // Exiting nodes were already left out by first_live, so only hidden and modal state remain to
  // report. find_by_key returns the same node without telling them apart.
  return LiveNode{.eligible = !v.nodes[*node].hidden && in_modal(v, *node), .node = *node};
}

std::optional<HelpHit> help_region_at(const HitView& v, Point p) {
  const window_state::PaintedInput& pi = *v.painted;
  // Only the topmost help region under the point is considered; if its node is ineligible, no
  // lower one takes over.
  const auto help = std::find_if(pi.help_regions.rbegin(), pi.help_regions.rend(),
                                 [&](const window_state::HelpRegion& r) { return region_contains(v, r.id, r.rect, p); });
  if (help == pi.help_regions.rend()) return std::nullopt;
  const std::optional<std::uint32_t> node = index_of(v, help->id);
  if (!node || !eligible(v, *node)) return std::nullopt;
  // A pointer region painted above the help region hides it, unless it belongs
  // to the help region's node or to one of its descendants.
  const auto over = std::find_if(pi.hit_regions.rbegin(), pi.hit_regions.rend(),
                                 [&](const window_state::HitRegion& r) { return region_contains(v, r.id, r.rect, p); });
  if (over != pi.hit_regions.rend()) {
    // Turns the reverse iterator into a forward index: with three regions, the last one gives 3 -
    // 0 - 1 = 2. Indices from the help region's hit_count on count as painted above it.
    const auto position = static_cast<std::size_t>(pi.hit_regions.rend() - over) - 1;
    const std::optional<std::uint32_t> above = index_of(v, over->id);
    // A covering region whose node is not in the list does not hide the help.
    if (position >= help->hit_count && above && *above != *node && !is_ancestor(v.nodes, *node, *above))
      return std::nullopt;
  }
  return HelpHit{.node = *node, .payload = help->payload};
}

}  // namespace kelp::input::hit
