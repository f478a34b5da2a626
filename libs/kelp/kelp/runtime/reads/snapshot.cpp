/*
 * Builds the record of one element from its flat node, the scene's per-node lists and the scene's
 * callbacks. A callback may be empty and a list shorter than the node list; a fallback or the
 * record's default then applies. Where the motion store has a value, it wins over the node's own,
 * so the record shows the element mid-animation. A secure field's text and selected value are left
 * out.
 */
#include "kelp/runtime/reads/snapshot.h"

#include <algorithm>

#include "kelp/commit/node_paint.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/text_body.h"
#include "kelp/el/control.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/reads/effective_clip.h"

namespace kelp::runtime::elements {
namespace {

// A secure field shows a mask; the text behind it never leaves the field.
bool is_secure(const commit::FlatNode& n) { return (n.text && n.text->secure) || (n.edit && n.edit->state.secure); }

// The secure check comes first, so neither source below is reached for such a field. A text body
// wins over the label, which counts as text only for the role "text".
std::optional<std::string> text_of(const commit::FlatNode& n) {
  if (is_secure(n)) return std::nullopt;
  if (n.text) return n.text->text;
  if (n.role == "text" && n.visual) return n.visual->label;
  return std::nullopt;
}

// The clip holds edges (left, top, right, bottom), the rectangle a size. With x 10 and width 100
// against a clip from 0 to 50, the result starts at 10 and is 40 wide. A rectangle outside the
// clip gets size 0, not a negative one.
el::Rect visible_part(const el::Rect& r, const draw::Vec4& clip) {
  const float x = std::max(r.x, clip.x);
  const float y = std::max(r.y, clip.y);
  return {.x = x,
          .y = y,
          .width = std::max(std::min(r.x + r.width, clip.z) - x, 0.0f),
          .height = std::max(std::min(r.y + r.height, clip.w) - y, 0.0f)};
}

draw::Vec4 clip_in_points(const SnapshotScene& s, std::uint32_t i, commit::NodeId id) {
  // A travelling element is not cut by the clip of its place in the tree.
  if (s.is_travelling && s.is_travelling(id)) return draw::CLIP_UNBOUNDED;
  const draw::Vec4 c = effective_clip_rect(i, s.paint, s.layers);
  // The unbounded clip is returned as it is, not scaled. Other clips go from device pixels to
  // points: at scale 2, an edge at 200 becomes 100.
  if (c == draw::CLIP_UNBOUNDED) return c;
  return {c.x / s.scale, c.y / s.scale, c.z / s.scale, c.w / s.scale};
}

// An empty callback reads as no value, so the caller's fallback applies.
template <class T, class F>
std::optional<T> motion(const F& read, commit::NodeId id, el::MotionProp prop) {
  return read ? read(id, prop) : std::nullopt;
}

// What the view said of the element beyond its looks: its help, level,
// states and names. A secure field's value stays inside it.
void read_attributes(const commit::FlatNode& n, ElementSnapshot& out) {
  // Set before the early return, so a node without a visual record still reports it.
  out.focusable = n.interaction && n.interaction->focusable != 0;
  const el::VisualRecord* v = n.visual.get();
  if (v == nullptr) return;
  out.help = v->second_text;
  out.level = v->access.level;
  out.expanded = v->access.expanded;
  out.item_selected = v->access.selected;
  if (v->access.extras && !out.secure) out.selected = v->access.extras->value_text;
  if (!v->scene_label.empty()) out.alt_name = std::string(v->scene_label);
  const auto& owners = v->inherited_scene_labels;
  // The owner's names are given as a pair or not at all; one alone is dropped.
  if (!owners[0].empty() && !owners[1].empty()) out.owner_names = {std::string(owners[0]), std::string(owners[1])};
}

}  // namespace

std::optional<ElementSnapshot> snapshot(const SnapshotScene& s, std::uint32_t i) {
  const commit::FlatNode& n = s.nodes[i];
  const std::optional<el::Rect> scene_rect = s.scene_rect ? s.scene_rect(n.id) : std::nullopt;
  if (!scene_rect) return std::nullopt;
  // An index past the end of the drawn list takes the scene node's rectangle instead.
  ElementSnapshot out{.parent = n.parent,
                      .key_path = n.key_path,
                      .key = n.key.copy(),
                      .label = n.visual ? n.visual->label : std::nullopt,
                      .text = text_of(n),
                      .role = n.role,
                      .rect = i < s.drawn.size() ? s.drawn[i] : *scene_rect,
                      .layout_rect = {n.rect.x0, n.rect.y0, n.width(), n.height()}};
  out.node = i;
  // Has to be set before read_attributes, which looks at it before copying the selected value.
  out.secure = is_secure(n);
  read_attributes(n, out);
  out.visible_rect = visible_part(out.rect, clip_in_points(s, i, n.id));
  out.fill = motion<el::Color>(s.motion_color, n.id, el::MotionProp::fill).value_or(paint_of(n).background);
  // The first source that exists decides: the animated colour, then the text's own, then the
  // icon's tint. With none of them `has_text_color` stays false.
  if (const std::optional<el::Color> c = motion<el::Color>(s.motion_color, n.id, el::MotionProp::text_colour)) {
    out.text_color = *c;
    out.has_text_color = true;
  } else if (n.text) {
    out.text_color = n.text->color;
    out.has_text_color = true;
  } else if (paint_of(n).decoration && paint_of(n).decoration->icon != nullptr) {
    out.text_color = paint_of(n).decoration->icon_tint;
    out.has_text_color = true;
  }
  // A node without a paint entry keeps the defaults, opacity 1 and scale 1.
  if (i < s.paint.size()) {
    out.opacity = s.paint[i].opacity;
    out.paint_scale = s.paint[i].scale;
  }
  out.hover = motion<float>(s.motion_value, n.id, el::MotionProp::hover).value_or(0.0f);
  out.press = motion<float>(s.motion_value, n.id, el::MotionProp::press).value_or(0.0f);
  // With no focused key the comparison is false, so the element is not focused and shows no ring.
  out.focused = s.focused_key == n.key_path;
  out.focus_visible = out.focused && s.focus_rings;
  out.leaving = s.is_exiting && s.is_exiting(i);
  // Reads `leaving`, so it has to follow the line that sets it: an element on its way out is inert
  // too.
  out.inert = n.hidden || (s.outside_modal && s.outside_modal(i)) || out.leaving;
  return out;
}

}  // namespace kelp::runtime::elements
