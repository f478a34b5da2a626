/*
 * Turns a painted runtime into a flat list of records for the tooling. scene_of wraps the runtime
 * as the scene that elements::snapshot reads, and add_motion then adds motion, loop and scroll
 * state to each record a node yields. Records for texts in flight follow, then those for links,
 * then those for marks; the last two kinds start as copies of an existing record and overwrite
 * what differs. Parents are list positions, so element records come first and later ones are only
 * appended. A separate function collects the key paths of leaves with nothing to show.
 */
#include "kelp/runtime/reads/tooling_elements.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/control.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/links/links.h"
#include "kelp/input/view.h"
#include "kelp/paint/build/colours.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/selection/marks.h"

namespace kelp::links {
namespace {

using runtime::ElementSnapshot;

// Reason bits, one per row of the trace's reason table.
namespace reason {
// The bits are combined with OR: an element with a live track and a loop carries 1 | 16 = 17.
inline constexpr std::uint32_t tracks = 1u << 0, scroll = 1u << 2, loop = 1u << 4, text_flight = 1u << 7;
}

// The callbacks hold a reference to the runtime and the raw motion scene pointer, so the result
// must not outlive either; tooling_elements builds it, uses it and drops it within one call.
runtime::SnapshotScene scene_of(const runtime::Runtime& rt) {
  const kelp_motion::Scene* scene = rt.motion.get();
  const window_state::PaintedInput& painted = rt.input.painted;
  return {
      .nodes = rt.nodes,
      .drawn = painted.visual,
      .paint = painted.drawn,
      .layers = painted.layers,
      .scale = rt.scale,
      .focused_key = rt.focused_key,
      .focus_rings = rt.key_state.focus.focus_visible,
      .is_exiting = [&rt](std::uint32_t i) { return input::exit_mask::is_exiting(rt, i); },
      .outside_modal = [&rt](std::uint32_t i) {
        // Without a modal nothing is outside. With one, a node past the end of the mask counts as
        // outside, like a node whose entry is 0.
        return rt.input.modal && (i >= rt.input.modal->size() || (*rt.input.modal)[i] == 0);
      },
      .is_travelling = [scene](commit::NodeId id) {
        if (scene == nullptr) return false;
        const std::optional<std::uint32_t> slot = scene->slot_of(id);
        return slot && std::ranges::find(scene->travelling(), *slot) != scene->travelling().end();
      },
      .scene_rect = [scene, &rt](commit::NodeId id) -> std::optional<el::Rect> {
        // No answer means the motion scene is absent or has no slot for the id. A node that has a
        // slot but no usable place in the last painted index gets a default rectangle instead.
        if (scene == nullptr || !scene->slot_of(id)) return std::nullopt;
        const auto at = rt.input.painted.index.find(id);
        if (at == rt.input.painted.index.end() || at->second >= rt.nodes.size()) return el::Rect{};
        const commit::Rect& r = rt.nodes[at->second].rect;
        return el::Rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
      },
      .motion_color = [scene](commit::NodeId id, el::MotionProp prop) -> std::optional<el::Color> {
        if (scene == nullptr || !paint::build::has_live_track(*scene, id, el::prop_id(prop))) return std::nullopt;
        return paint::build::animated_colour(*scene, id, el::prop_id(prop), {});
      },
      .motion_value = [scene](commit::NodeId id, el::MotionProp prop) -> std::optional<float> {
        if (scene == nullptr) return std::nullopt;
        return scene->scalar(id, el::prop_id(prop));
      },
  };
}

// What the runtime knows of the element beyond its node: its scene values,
// its loop and its scroll offset.
void add_motion(const runtime::Runtime& rt, const commit::FlatNode& n, ElementSnapshot& out) {
  if (const kelp_motion::Scene* scene = rt.motion.get()) {
    if (const std::optional<kelp_motion::ResolvedNode> r = scene->resolved(n.id)) {
      out.blur = r->blur;
      out.scene_scalar = r->fade;
    }
    if (const std::optional<std::uint32_t> slot = scene->slot_of(n.id)) {
      const kelp_motion::SceneNode& sn = scene->node(*slot);
      if (std::ranges::any_of(sn.props, [&](const auto& p) { return scene->slot_live(p); })) out.reasons |= reason::tracks;
      out.moving = std::ranges::find(scene->travelling(), *slot) != scene->travelling().end();
    }
  }
  if (const auto loop = rt.loops.find(n.id); loop != rt.loops.end()) {
    out.loop_phase = loop->second.phase();
    out.reasons |= reason::loop;
  }
  // The scroll lookup may be unset, so it is tested before the call. The offset is reported for a
  // container at rest too; only movement or animation sets the reason bit.
  if (rt.key_state.scroll_state) {
    if (const commit::scroll_requests::ContainerScroll* s = rt.key_state.scroll_state(n.id)) {
      out.scroll = {static_cast<float>(s->x.offset), static_cast<float>(s->y.offset)};
      if (s->moving || s->animating) out.reasons |= reason::scroll;
    }
  }
  out.untraced = n.hidden;  // a hidden element draws nothing to trace
}

// The text of a byte range; none when it is reversed, past the end or cuts a character.
std::optional<std::string> range_text(const std::string& text, std::uint32_t start, std::uint32_t end) {
  if (start > end || end > text.size()) return std::nullopt;
  // In UTF-8 a byte of the form 10xxxxxx continues a character. For "é", bytes C3 A9, an offset of
  // 1 lands on A9 and is refused, while 2 is the end of the text and passes.
  const auto inside = [&](std::uint32_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  if (inside(start) || inside(end)) return std::nullopt;
  return text.substr(start, end - start);
}

el::Rect rect_of(const commit::Rect& r) { return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}; }

// Component-wise union; a NaN component takes the other side's.
commit::Rect unite(const commit::Rect& a, const commit::Rect& b) {
  return {.x0 = std::fmin(a.x0, b.x0), .y0 = std::fmin(a.y0, b.y0), .x1 = std::fmax(a.x1, b.x1), .y1 = std::fmax(a.y1, b.y1)};
}

// Width and height stop at 0 when the two do not meet: x 150 and width 100 against a clip from 0
// to 120 gives min(250, 120) - 150 = -30, hence 0, with x left at 150.
el::Rect clipped(const el::Rect& r, const el::Rect& clip) {
  const float x = std::max(r.x, clip.x), y = std::max(r.y, clip.y);
  return {.x = x,
          .y = y,
          .width = std::max(std::min(r.x + r.width, clip.x + clip.width) - x, 0.0f),
          .height = std::max(std::min(r.y + r.height, clip.y + clip.height) - y, 0.0f)};
}

// The bounding box of the rectangles whose `index` member equals `which`; the member pointer lets
// links and marks share it. A range over two lines with corners (50, 0, 90, 10) and (0, 10, 30,
// 20) gives (0, 0, 90, 20). None when no rectangle matches.
template <class R>
std::optional<commit::Rect> union_of(const std::vector<R>& rects, std::uint64_t which, std::uint64_t R::* index) {
  std::optional<commit::Rect> out;
  for (const R& r : rects)
    if (r.*index == which) out = out ? unite(*out, r.rect) : r.rect;
  return out;
}

float text_scale_of(const runtime::Runtime& rt, std::uint32_t i) {
  return i < rt.input.painted.drawn.size() ? rt.input.painted.drawn[i].scale : 1.0f;
}

// One record per text in the air, its old copy where the last paint drew it,
// heading for where it lands.
void append_flights(const runtime::Runtime& rt, std::vector<ElementSnapshot>& out) {
  // A null paint service, or one of another type, gives a null cast, and then no flights are
  // listed.
  const auto* road = dynamic_cast<const runtime::paint::PaintRoad*>(rt.services.paint.get());
  if (road == nullptr) return;
  for (const kelp::paint::feed::TextFlight& f : road->text_flights().flights()) {
    ElementSnapshot r;
    // The prefix keeps this path apart from the source's own, which tooling_elements looks up when
    // it picks a mark's template.
    r.key_path = "flight-source/" + f.source;
    r.key = f.source;
    r.role = "text";
    r.rect = r.visible_rect = f.painted_rect;
    r.layout_rect = f.landing_rect;
    r.opacity = f.old_alpha;
    r.reasons = reason::text_flight;
    r.moving = r.hint_a = r.inert = true;
    out.push_back(std::move(r));
  }
}

void append_links(const runtime::Runtime& rt, const input::HitView& v, std::uint32_t i, std::size_t own,
                  std::vector<ElementSnapshot>& out) {
  const commit::FlatNode& n = rt.nodes[i];
  // Copied before the focus flags are cleared, so links inherit the text's `focusable`, and by
  // value because the push_back below can move the list's storage. `parent` is copied too, which
  // makes a link a sibling of its text.
  const ElementSnapshot base = out[own];
  out[own].focusable = out[own].focused = out[own].focus_visible = false;  // focus belongs to the links
  const paint::LinkPaintState paint_state = input::links::link_paint_state(rt, i);
  const bool focus_here = rt.key_state.focus.focused_link && rt.focused_key == n.key_path;
  const std::vector<input::links::LinkRect> shown = input::links::link_rects(v, i, input::links::node_rect(v, i));
  const std::vector<input::links::LinkRect> target = input::links::link_rects(v, i, n.rect);
  for (std::uint64_t j = 0; j < n.text->links.size(); ++j) {
    const std::optional<commit::Rect> at = union_of(shown, j, &input::links::LinkRect::link);
    // A link without a shown rectangle gets no record, and the others keep their own numbers: if
    // link 1 of three has none, the paths end in #link-0 and #link-2.
    if (!at) continue;
    const el::TextLink& link = n.text->links[j];
    ElementSnapshot r = base;
    r.key_path = n.key_path + "#link-" + std::to_string(j);
    r.key = link.target;
    // The characters of a secure text stay out of `text`, and so out of the label, which is then
    // the link's title or nothing.
    r.text = n.text->secure ? std::nullopt : range_text(n.text->text, link.range.start, link.range.end);
    r.label = link.details->title ? link.details->title : r.text;
    r.help = link.details->tooltip;
    r.selected.reset();
    r.level.reset();
    r.role = "link";
    r.rect = rect_of(*at);
    // Measured from where the node is laid out, while `rect` comes from where it was drawn; the
    // shown box fills in when the layout gives none.
    r.layout_rect = rect_of(union_of(target, j, &input::links::LinkRect::link).value_or(*at));
    r.visible_rect = clipped(r.rect, base.visible_rect);
    r.hover = paint_state.hovered == j ? 1.0f : 0.0f;
    r.press = paint_state.hovered == j && paint_state.pressed ? 1.0f : 0.0f;
    r.focused = focus_here && rt.key_state.focus.focused_link == j;
    r.focus_visible = r.focused && rt.key_state.focus.focus_visible;
    r.item_selected = false;
    r.expanded.reset();
    out.push_back(std::move(r));
  }
}

// Works as append_links does, but a mark takes no focus, hover or press from its base. `base` must
// not refer into `out`, which grows here, so the caller passes a copy.
void append_marks(const runtime::Runtime& rt, const input::HitView& v, std::uint32_t i, const ElementSnapshot& base,
                  std::vector<ElementSnapshot>& out) {
  const commit::FlatNode& n = rt.nodes[i];
  const float scale = text_scale_of(rt, i);
  const std::vector<MarkRect> shown = mark_rects(rt.nodes, i, input::links::node_rect(v, i), rt.scale, scale);
  const std::vector<MarkRect> target = mark_rects(rt.nodes, i, n.rect, rt.scale, scale);
  for (std::uint64_t k = 0; k < n.text->marks.size(); ++k) {
    const std::optional<commit::Rect> at = union_of(shown, k, &MarkRect::mark);
    if (!at) continue;
    const el::TextMark& mark = n.text->marks[k];
    ElementSnapshot r = base;
    r.key_path = n.key_path + "#mark-" + std::to_string(k);
    r.key = mark.name;
    r.text = n.text->secure ? std::nullopt : range_text(n.text->text, mark.start, mark.end);
    r.label = r.text;
    r.selected.reset();
    r.level.reset();
    r.role = "mark";
    r.rect = rect_of(*at);
    r.layout_rect = rect_of(union_of(target, k, &MarkRect::mark).value_or(*at));
    r.visible_rect = clipped(r.rect, base.visible_rect);
    r.fill = mark.fill;
    if (mark.color) {
      r.text_color = *mark.color;
      r.has_text_color = true;
    }
    r.radius = 4.0f;
    r.hover = r.press = 0;
    r.focusable = r.focused = r.focus_visible = r.item_selected = false;
    r.expanded.reset();
    out.push_back(std::move(r));
  }
}

}  // namespace

std::vector<ElementSnapshot> tooling_elements(const runtime::Runtime& rt) {
  const runtime::SnapshotScene scene = scene_of(rt);
  std::vector<ElementSnapshot> out;
  out.reserve(rt.nodes.size());
  // Flat index to list position, for parents and for the texts' own records.
  std::vector<std::optional<std::uint32_t>> position(rt.nodes.size());
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    std::optional<ElementSnapshot> r = runtime::elements::snapshot(scene, i);
    if (!r) continue;
    const commit::FlatNode& n = rt.nodes[i];
    // Relies on parents coming before their children in the flat list, since a position is filled
    // in only once its node is recorded. If node 1 gives no record, its children get no parent,
    // while node 2 lands at position 1 and its children get parent 1.
    r->parent = n.parent && *n.parent < position.size() ? position[*n.parent] : std::nullopt;
    add_motion(rt, n, *r);
    position[i] = static_cast<std::uint32_t>(out.size());
    out.push_back(std::move(*r));
  }
  append_flights(rt, out);
  const input::HitView v = input::hit_view(rt);
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (n.text && !n.text->links.empty() && position[i]) append_links(rt, v, i, *position[i], out);
  }
  // A mark's template is the latest record of its text's path, a link's record included.
  std::unordered_map<std::string_view, std::size_t> by_path;
  bool any_marks = false;
  for (const commit::FlatNode& n : rt.nodes) any_marks = any_marks || (n.text && !n.text->marks.empty());
  if (!any_marks) return out;
  for (std::size_t k = 0; k < out.size(); ++k) by_path[out[k].key_path] = k;
  const std::size_t before_marks = out.size();
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (!n.text || n.text->marks.empty()) continue;
    const auto found = by_path.find(n.key_path);
    if (found == by_path.end() || found->second >= before_marks) continue;
    const ElementSnapshot base = out[found->second];
    append_marks(rt, v, i, base, out);
  }
  return out;
}

}  // namespace kelp::links

namespace kelp::runtime {

std::unordered_set<std::string> empty_leaf_paths(const Runtime& rt) {
  std::vector<std::uint8_t> has_children(rt.nodes.size(), 0);
  for (const commit::FlatNode& n : rt.nodes)
    if (n.parent && *n.parent < has_children.size()) has_children[*n.parent] = 1;
  std::unordered_set<std::string> out;
  for (std::size_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (has_children[i] || n.text || n.edit || (n.interaction && n.interaction->focusable != 0)) continue;
    const el::PaintProps& p = commit::paint_of(n);
    // A border needs both width and alpha to show: width 2 with alpha 0 still counts as nothing
    // drawn.
    const bool border_shows = p.border_width > 0 && p.border_color.a > 0;
    if (p.background.a > 0 || border_shows || p.decoration || p.further_colors[0].a > 0 || p.further_colors[1].a > 0)
      continue;
    out.insert(n.key_path);
  }
  return out;
}

}  // namespace kelp::runtime
