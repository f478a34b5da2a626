#include "kelp/fields/caret.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/input/node_facts.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/positions.h"

namespace kelp::caret {
namespace {

constexpr float kCaretWidth = 1.5f;

bool focused_field(const window_state::WindowState& rt, const commit::FlatNode& n) {
  return n.edit && rt.focused_key && *rt.focused_key == n.key_path;
}

// How far the last paint moved the node by sticky placement: the shifts of the
// node and of its ancestors that stuck, sideways for an element stuck at the
// left edge. Nodes are found by id, so a list the commit is about to install
// reads the same shifts.
el::Point sticky_offset(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes,
                        const commit::FlatNode& n) {
  const window_state::PaintedInput& painted = rt.input.painted;
  el::Point out{.x = 0, .y = 0};
  if (painted.sticky_shift.empty()) return out;
  for (const commit::FlatNode* at = &n;; at = &nodes[*at->parent]) {
    const auto drawn = at->visual && at->visual->sticky ? painted.index.find(at->id) : painted.index.end();
    if (drawn != painted.index.end() && drawn->second < painted.sticky_shift.size()) {
      const float shift = painted.sticky_shift[drawn->second];
      if (!std::isnan(shift)) (at->visual->sticky->edge == el::StickyEdge::Left ? out.x : out.y) += shift;
    }
    if (!at->parent) break;
  }
  return out;
}

// The node's layout box moved by the scroll offsets of its scrolling ancestors
// and by sticky placement.
commit::Rect shown_rect(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes, const commit::FlatNode& n) {
  const el::Point stuck = sticky_offset(rt, nodes, n);
  commit::Rect r{n.rect.x0 + stuck.x, n.rect.y0 + stuck.y, n.rect.x1 + stuck.x, n.rect.y1 + stuck.y};
  const window_state::ScrollStateOf& states = rt.key_state.scroll_state;
  if (!states) return r;
  for (std::optional<std::uint32_t> at = n.parent; at; at = nodes[*at].parent) {
    if (const commit::scroll_requests::ContainerScroll* s = states(nodes[*at].id)) {
      const auto dx = static_cast<float>(s->x.offset), dy = static_cast<float>(s->y.offset);
      r = {r.x0 - dx, r.y0 - dy, r.x1 - dx, r.y1 - dy};
    }
  }
  return r;
}

// What animated stack `q` (one whose rows the paint lays at their animated
// extents) adds to the offset of its row `c`: the rows listed
// before it that have a follower, at their shown extents, each with the gap,
// from where the stack starts, against where the layout put the row.
float stack_step(const runtime::CommitService& commits, const commit::FlatNode& q, const commit::FlatNode& c) {
  if (!q.visual || !q.visual->growth) return 0.0f;
  const std::optional<runtime::StackMotion> stack = commits.stack_motion(q.id);
  if (!stack) return 0.0f;
  const auto at = std::ranges::find(stack->children, c.id);
  if (at == stack->children.end()) return 0.0f;
  std::size_t k = 0;
  float shown = 0;
  for (auto s = stack->children.begin(); s != at; ++s) {
    if (const std::optional<float> extent = commits.extent_follower(*s)) {
      ++k;
      shown += *extent;
    }
  }
  const auto laid = stack->offsets->find(c.id);
  const float laid_out = laid == stack->offsets->end() ? 0.0f : laid->second;
  return static_cast<float>(k) * stack->gap + shown + stack->base - laid_out;
}

// How far the rows above it in animated stacks place the node from where the
// layout put it: each stack the walk meets lays its rows at their shown extents
// (the row followers) with its gap between them. The walk ends at a node placed
// outside its parent's flow (anchored to another element). Only the runtime's
// own list is matched with the records, which describe that list.
float row_offset(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes,
                 const commit::FlatNode& n) {
  const runtime::CommitService* commits = rt.services.commit.get();
  if (!commits || nodes.data() != rt.nodes.data()) return 0.0f;
  float dy = 0;
  for (const commit::FlatNode* c = &n; c->parent; c = &nodes[*c->parent]) {
    dy += stack_step(*commits, nodes[*c->parent], *c);
    if (c->anchor_key()) break;
  }
  return dy;
}

// Where the line starts: at the left inset, or shifted by a non-wrapping text's alignment.
float origin_x(const el::TextBody& body, const text::ParaLayout& layout, float left, float right, float scale) {
  if (body.wrap != 0 || body.align == el::TextAlign::start) return left;
  const float w = std::ceil(layout.width) / scale;
  return body.align == el::TextAlign::centre ? left + (right - left - w) * 0.5f : right - w;
}

// How far a single-line field's text is drawn shifted left, in points: the scroll paint
// keeps for it, moved to keep the caret in view.
float text_scroll(const window_state::WindowState& rt, const commit::FlatNode& n, float left, float right) {
  if (n.edit->single_line == 0) return 0.0f;
  const float scale = rt.scale;
  const float stored = fields::stored_scroll(rt.text_cx.get(), n.key_path);
  return fields::caret_scroll(n.edit->state, *n.text_layout, stored, scale, (right - left) * scale) / scale;
}

struct Cursor {
  float x0 = 0, y0 = 0, y1 = 0;  // pixels
};

Cursor cursor(const text::ParaLayout& layout, std::uint32_t offset) {
  if (layout.line_count() == 0) return {};
  const text::CaretPosition p = text::caret_position(layout, std::min<std::uint32_t>(offset, layout.text.size()));
  return {.x0 = p.x, .y0 = layout.line(p.line).top, .y1 = layout.line(p.line).bottom};
}

}  // namespace

// A hidden secure field shows one bullet per character, or a fixed mask of twelve.
std::uint32_t shown_offset(const el::EditState& s) { return s.to_display_offset(s.caret); }

std::optional<el::Rect> caret_rect(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes,
                                   std::uint32_t index) {
  const commit::FlatNode& n = input::node_facts::node_at(nodes, index);
  if (!n.text || !n.text_layout || !focused_field(rt, n)) return std::nullopt;
  const float scale = rt.scale;
  const commit::Rect box = shown_rect(rt, nodes, n);
  const float left = box.x0 + n.insets.left, right = box.x1 - n.insets.right;
  const float x0 = origin_x(*n.text, *n.text_layout, left, right, scale) - text_scroll(rt, n, left, right);
  const Cursor c = cursor(*n.text_layout, shown_offset(n.edit->state));
  const float height = c.y1 > c.y0 ? (c.y1 - c.y0) / scale : n.text->style.resolved_line_height();
  const float dy = row_offset(rt, nodes, n);
  return el::Rect{.x = c.x0 / scale + x0, .y = c.y0 / scale + box.y0 + dy + n.insets.top, .width = kCaretWidth,
                  .height = height};
}

bool sync_caret(window_state::WindowState& rt, std::optional<std::span<const commit::FlatNode>> nodes) {
  const std::span<const commit::FlatNode> list = nodes.value_or(std::span<const commit::FlatNode>(rt.nodes));
  window_state::CaretState& state = rt.fields.caret;
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    if (!focused_field(rt, list[i])) continue;
    const std::optional<el::Rect> rect = caret_rect(rt, list, i);
    if (!rect) break;
    if (state.key == list[i].key_path && state.rect == *rect) return false;
    state.key = list[i].key_path;
    state.rect = *rect;
    return true;
  }
  if (!state.key) return false;
  state.key.reset();
  return true;
}

}  // namespace kelp::caret
