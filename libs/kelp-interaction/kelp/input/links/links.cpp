#include "kelp/input/links/links.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/view.h"
#include "kelp/paint/elision.h"
#include "kelp/runtime/reads/effective_clip.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/decorations.h"
#include "kelp/text/line_window.h"

namespace kelp::input::links {
namespace {

constexpr std::uint32_t kEllipsisBytes = 3;

// The text's length as shown when an ellipsis stands for the bytes [a, b).
std::uint32_t shown_length(std::uint32_t len, const paint::Elision& e) {
  if (len <= e.start) return len;
  return len < e.end ? e.start + kEllipsisBytes : len - e.end + e.start + kEllipsisBytes;
}

struct Origin {
  float x = 0, y = 0;
  float units = 1;  // layout units per point
};

// Where the text's layout starts inside `rect`, and how its units map to points.
Origin place_text(const commit::FlatNode& n, float s, float window_scale, const commit::Rect& rect) {
  const el::TextBody& body = *n.text;
  Origin o{.x = rect.x0 + n.insets.left * s,
           .y = rect.y0 + n.insets.top * s,
           .units = window_scale / std::max(s, 0.0001f)};
  // A single line is placed in its box here; a wrapped layout aligns its own lines.
  if (commit::text_layout::alignment_mode(body) == text::LineAlign::Start && body.align != el::TextAlign::start) {
    const float width = std::ceil(n.text_layout->width * s) / window_scale;
    const float right = rect.x1 - n.insets.right * s;
    o.x = body.align == el::TextAlign::centre ? o.x + (right - o.x - width) * 0.5f : right - width;
  }
  return o;
}

bool contains(const commit::Rect& r, el::Point p) { return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1; }

// The live text at `key` with link `link` and the handler the action asks for.
const commit::FlatNode* linked_text(const window_state::WindowState& rt, std::string_view key, std::uint64_t link,
                                    bool secondary) {
  const input::HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> node = input::hit::find_by_key(v, key);
  if (!node) return nullptr;
  const commit::FlatNode& n = rt.nodes[*node];
  if (!n.text || link >= n.text->links.size()) return nullptr;
  const bool handled = secondary ? static_cast<bool>(n.text->on_link_secondary) : static_cast<bool>(n.text->on_link);
  return handled ? &n : nullptr;
}

void trace_link(window_state::WindowState& rt, bool secondary, std::string_view key, std::string_view target) {
  if (!window::interaction_tracing(rt)) return;
  rt.interaction_log.push(std::string(secondary ? "link secondary " : "link ") + std::string(key) + " " +
                          std::string(target));
}

}  // namespace

float drawn_text_scale(const input::HitView& v, std::uint32_t node) {
  if (v.painted == nullptr || node >= v.painted->drawn.size()) return 1.0f;
  return v.painted->drawn[node].scale;
}

commit::Rect node_rect(const input::HitView& v, std::uint32_t node) {
  const commit::FlatNode& n = input::hit::node_at(v, node);
  if (v.painted != nullptr && node < v.painted->visual.size()) {
    const el::Rect& r = v.painted->visual[node];
    if (r.width > 0 || r.height > 0) return {.x0 = r.x, .y0 = r.y, .x1 = r.x + r.width, .y1 = r.y + r.height};
  }
  return n.rect;
}

std::optional<commit::Rect> visible_rect(const input::HitView& v, std::uint32_t node) {
  const commit::FlatNode& n = input::hit::node_at(v, node);
  if (v.painted == nullptr || node >= v.painted->visual.size()) return n.rect;
  const el::Rect& d = v.painted->visual[node];
  if (!(d.width > 0 || d.height > 0)) return n.rect;
  const commit::Rect r{.x0 = d.x, .y0 = d.y, .x1 = d.x + d.width, .y1 = d.y + d.height};
  if (v.painted->drawn.size() < v.nodes.size()) return r;
  const draw::Vec4 c = runtime::effective_clip_rect(node, v.painted->drawn, v.painted->layers);
  // A NaN clip edge leaves the rectangle's edge (std::fmax and std::fmin pass over it).
  const commit::Rect out{.x0 = std::fmax(r.x0, c.x / v.scale),
                         .y0 = std::fmax(r.y0, c.y / v.scale),
                         .x1 = std::fmin(r.x1, c.z / v.scale),
                         .y1 = std::fmin(r.y1, c.w / v.scale)};
  if (out.x1 <= out.x0 || out.y1 <= out.y0) return std::nullopt;
  return out;
}

std::vector<LinkRect> link_rects(const commit::FlatNode& n, float text_scale, float window_scale,
                                 const commit::Rect& rect, const std::optional<commit::Rect>& within) {
  std::vector<LinkRect> out;
  if (!n.text || !n.text_layout || n.text->links.empty()) return out;
  const Origin o = place_text(n, text_scale, window_scale, rect);
  const std::optional<paint::Elision> elided =
      n.text_fit() ? std::optional(paint::Elision{.start = n.text_fit()->start, .end = n.text_fit()->end}) : std::nullopt;
  const auto len = static_cast<std::uint32_t>(n.text->text.size());
  const std::uint32_t shown = elided ? shown_length(len, *elided) : len;
  const std::vector<el::TextLink>& spans = n.text->links;
  // The rows in layout units, a unit wider each way than the rounding of the placing.
  const text::LineWindow lines = within ? text::visible_lines(*n.text_layout, (within->y0 - o.y) * o.units - 1,
                                                              (within->y1 - o.y) * o.units + 1)
                                        : text::LineWindow{};
  const text::WindowReach reach = text::window_reach(*n.text_layout, lines);
  for (std::uint64_t i = 0; i < spans.size(); ++i) {
    // A text shown whole shows each link at its own bytes.
    const auto [s, e] = elided ? paint::displayed_link_range(spans[i].range.start, spans[i].range.end, elided)
                               : std::pair(spans[i].range.start, spans[i].range.end);
    if (!reach.reaches(std::min(s, shown), std::min(e, shown))) continue;
    for (const text::RangeRect& b : text::range_rects(*n.text_layout, std::min(s, shown), std::min(e, shown))) {
      out.push_back({.link = i,
                     .rect = {.x0 = b.x0 / o.units + o.x,
                              .y0 = b.y0 / o.units + o.y,
                              .x1 = b.x1 / o.units + o.x,
                              .y1 = b.y1 / o.units + o.y}});
    }
  }
  return out;
}

std::vector<LinkRect> link_rects(const input::HitView& v, std::uint32_t node, const commit::Rect& rect) {
  return link_rects(input::hit::node_at(v, node), drawn_text_scale(v, node), v.scale, rect);
}

std::optional<std::uint32_t> link_at(const input::HitView& v, std::uint32_t node, el::Point p) {
  const commit::FlatNode& n = input::hit::node_at(v, node);
  if (!n.text || n.text->links.empty()) return std::nullopt;
  const auto [rect, local] = input::hit::layer_local(v, node, p);
  for (const LinkRect& l : link_rects(v, node, rect)) {
    if (contains(l.rect, local)) return static_cast<std::uint32_t>(l.link);
  }
  return std::nullopt;
}

std::optional<commit::Rect> span_bounds(std::span<const LinkRect> rects, std::uint64_t link) {
  std::optional<commit::Rect> out;
  // std::fmin and std::fmax pass over a NaN, so a NaN coordinate never wins.
  for (const LinkRect& l : rects) {
    if (l.link != link) continue;
    if (!out) {
      out = l.rect;
      continue;
    }
    out = commit::Rect{.x0 = std::fmin(out->x0, l.rect.x0),
                       .y0 = std::fmin(out->y0, l.rect.y0),
                       .x1 = std::fmax(out->x1, l.rect.x1),
                       .y1 = std::fmax(out->y1, l.rect.y1)};
  }
  return out;
}

paint::LinkPaintState link_paint_state(const window_state::WindowState& rt, std::uint32_t node) {
  const input::HitView v = input::hit_view(rt);
  const commit::FlatNode& n = input::hit::node_at(v, node);
  const window_state::PointerState& ptr = rt.input.pointer;
  paint::LinkPaintState out;
  const std::optional<std::string>& hovered_key = rt.input.hover.target;
  if (ptr.inside && hovered_key == n.key_path) out.hovered = link_at(v, node, ptr.pos);
  // A link shows pressed only while the pointer stays over the link the press began on.
  const std::optional<window_state::PressedLink>& pressed = ptr.pressed_link;
  out.pressed = ptr.press && ptr.press->key == n.key_path &&
                ptr.press->button.kind == runtime::ButtonKind::primary && pressed && pressed->key == n.key_path &&
                out.hovered == pressed->index;
  const window_state::FocusState& f = rt.key_state.focus;
  if (f.focused_link && f.focus_visible && rt.focused_key == n.key_path) out.focused = f.focused_link;
  return out;
}

bool fire_on_link(window_state::WindowState& rt, std::string_view key, std::uint64_t link, runtime::Tx& tx) {
  const commit::FlatNode* n = linked_text(rt, key, link, false);
  if (n == nullptr) return false;
  // Held for the call: the handler may replace what the node holds.
  const el::LinkHandler handler = n->text->on_link;
  const std::string target = n->text->links[link].target;
  trace_link(rt, false, key, target);
  handler(rt.handler_states(), target, tx);
  return true;
}

bool fire_on_link_secondary(window_state::WindowState& rt, std::string_view key, std::uint64_t link, runtime::Tx& tx,
                            el::Point p) {
  const commit::FlatNode* n = linked_text(rt, key, link, true);
  if (n == nullptr) return false;
  const el::LinkSecondaryHandler handler = n->text->on_link_secondary;
  const std::string target = n->text->links[link].target;
  trace_link(rt, true, key, target);
  handler(rt.handler_states(), target, tx, p);
  return true;
}

bool activate_focused_link(window_state::WindowState& rt, std::uint32_t node, runtime::Tx& tx) {
  const commit::FlatNode& n = input::hit::node_at(input::hit_view(rt), node);
  const std::optional<std::uint32_t> link = rt.key_state.focus.focused_link;
  if (!link || !n.text || *link >= n.text->links.size()) return false;
  fire_on_link(rt, n.key_path, *link, tx);
  return true;
}

}  // namespace kelp::input::links
