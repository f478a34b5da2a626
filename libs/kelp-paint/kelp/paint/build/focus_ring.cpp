/*
 * Decides where focus shows and builds the ring drawn for it. choose_focus_ring finds the focused
 * node in the flat list and tells whether the standard ring belongs on it; choose_ring then
 * settles one style per node from that answer, the node's own record and its outline.
 * ring_instance turns the style into a drawable frame around the box, or nothing.
 */
#include "kelp/paint/build/focus_ring.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"
#include "kelp/keys/tab_order.h"
#include "kelp/paint/build/border.h"
#include "kelp/paint/build/colours.h"

namespace kelp::paint::build {

namespace {

RingStyle style_of(const el::FocusRing& r) { return {.colour = r.color, .width = r.width, .offset = r.offset}; }

// The record's own ring mode: 1 when it declares a ring.
std::uint32_t record_mode(const el::ControlRecord& rec) { return rec.focus_ring ? 1u : 0u; }

// Here ring_flag alone is enough, while record_mode looks only at focus_ring.
bool draws_own_ring(const commit::FlatNode& n) {
  const el::ControlRecord* rec = n.interaction.get();
  return rec && (rec->focus_ring || rec->ring_flag);
}

bool link_holds_focus(const commit::FlatNode& n, std::optional<std::uint32_t> focused_link) {
  // An index past the end of the text's links does not count as a focused link.
  return focused_link && n.text && *focused_link < n.text->links.size();
}

bool in_list_like_group(std::span<const commit::FlatNode> nodes, std::size_t i) {
  const std::optional<std::uint32_t> group = focus::composite_ancestor(nodes, static_cast<std::uint32_t>(i));
  return group && focus::is_composite_role(nodes[*group].role);
}

// Some node on the focused element or inside it draws a ring of its own.
bool own_ring_in_focus(std::span<const commit::FlatNode> nodes, std::string_view focused_key) {
  return std::ranges::any_of(
      nodes, [&](const commit::FlatNode& n) { return draws_own_ring(n) && focus_within(n.key_path, focused_key); });
}

}  // namespace

FocusRingChoice choose_focus_ring(std::span<const commit::FlatNode> nodes, const FocusRingFacts& facts) {
  if (!facts.focus_visible || !facts.focused_key) return {};
  const auto at = std::ranges::find(nodes, *facts.focused_key, &commit::FlatNode::key_path);
  if (at == nodes.end()) return {};
  const auto i = static_cast<std::size_t>(at - nodes.begin());
  const commit::FlatNode& n = *at;
  const bool elsewhere = n.edit || (n.interaction && n.interaction->focus_tint) ||
                         link_holds_focus(n, facts.focused_link) || in_list_like_group(nodes, i) ||
                         own_ring_in_focus(nodes, *facts.focused_key);
  // The node is reported even when the standard ring is withheld, so a caller must test both
  // fields.
  return {.focused_node = i, .standard_ring = !elsewhere};
}

std::optional<RingStyle> choose_ring(const RingInputs& in) {
  std::uint32_t mode = 0;
  std::optional<RingStyle> style;
  // The standard ring comes first: the node's own ring and its outline are not looked at once this
  // holds.
  if (in.focused_node) {
    mode = 1;
    style = in.runtime_style.value_or(in.default_style);
  } else if (in.interaction) {
    const el::ControlRecord& rec = *in.interaction;
    const std::optional<RingStyle> own = rec.focus_ring ? std::optional(style_of(*rec.focus_ring)) : std::nullopt;
    // A record with ring_within goes by the key paths alone and ignores in_focused. If the focus
    // is elsewhere, mode stays 0 and the outline below gets its turn.
    if (rec.ring_within) {
      if (record_mode(rec) == 1 && in.focused_key && focus_within(*in.focused_key, in.node_key)) {
        mode = 1;
        style = own;
      }
    } else if (in.in_focused) {
      mode = record_mode(rec);
      style = own;
    }
  }
  if (mode & 1u) return style;
  if (in.outline) return RingStyle{.colour = in.outline->color, .width = in.outline->width, .offset = in.outline->offset};
  return std::nullopt;
}

std::optional<Instance> ring_instance(const RingStyle& style, const RingBox& box) {
  // Written as negated comparisons so that a not-a-number width or alpha also gives no ring.
  if (!(style.width > 0) || !(style.colour.a > 0)) return std::nullopt;
  const float width = snap_width(style.width, box.device_scale, box.node_scale);
  const float offset = snap_width(style.offset, box.device_scale, box.node_scale);
  // Distance from the box edge to the ring's outer edge. Width 2 and offset 1 give 3, so a box at
  // 10 with width 100 becomes 7 with width 106.
  const float o = offset + width;
  Instance in{};
  in.rect = {box.rect.x - o, box.rect.y - o, box.rect.z + 2 * o, box.rect.w + 2 * o};
  // A square corner stays square. Other radii grow in magnitude and keep their sign: with o = 3, 6
  // becomes 9 and -6 becomes -9.
  const auto grow = [o](float r) { return r == 0 ? 0.0f : r + std::copysign(std::fabs(o), r); };
  const auto& r = box.signed_radii;
  in.radii = {grow(r[0]), grow(r[1]), grow(r[2]), grow(r[3])};
  // Only the border gets a colour; the fill keeps its zero value, which leaves the inside open.
  in.border = instance_colour(style.colour, box.srgb_blend, box.paint_opacity);
  in.params = {width, static_cast<float>(draw::InstanceKind::Rect), 0, 1};
  in.clip = box.clip;
  in.fade = draw::pack_clip_fade(box.fades, box.clip, box.clip);
  return in;
}

}  // namespace kelp::paint::build
