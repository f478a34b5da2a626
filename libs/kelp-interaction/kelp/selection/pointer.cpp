/*
 * Turns presses and pointer moves into an anchor and a focus in the window's SelectionState. press
 * starts a selection or extends the present one; drag finds the text and offset the pointer stands
 * for, inside the anchor's scope if it has one, and works out both ends again from the stored
 * anchor_range. Both call settle once they have changed the ends. drag relies on the anchor,
 * granularity and anchor_range left by an earlier press, while made only reads the result.
 */
#include "kelp/selection/pointer.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/selection/settle.h"
#include "kelp/selection/text_at.h"

namespace kelp::selection {
namespace {

using input::Point;

bool keeps_focus(const commit::FlatNode& n) { return n.interaction && n.interaction->press_bytes[0] != 0; }

// A node on the way up from the target keeps the focus (and the selection) on press.
bool selection_blocked(const input::HitView& v, std::uint32_t target) {
  // A hidden node, or one the modal list does not cover or marks 0, ends the walk with no block,
  // even if a node further up would keep the focus.
  for (std::optional<std::uint32_t> a = target; a; a = v.nodes[*a].parent) {
    const commit::FlatNode& n = v.nodes[*a];
    if (n.hidden || (v.modal && (*a >= v.modal->size() || (*v.modal)[*a] == 0))) return false;
    if (keeps_focus(n)) return true;
  }
  return false;
}

// The cap at 3 matters to start, which casts count - 1 to a Granularity: 1, 2 and 3 presses give
// character, word and line.
std::uint32_t click_count(window_state::PointerState& ptr, const std::string& key, double now, Point p) {
  const std::uint32_t count =
      std::min<std::uint32_t>(window_state::press_count(ptr.text_click, key, now, p, ptr.double_press_interval), 3);
  ptr.text_click = window_state::PressMemory{.key = key, .time = now, .point = p, .count = count};
  return count;
}

window_state::ByteRange unit_range(const input::HitView& v, std::uint32_t node, std::uint64_t offset, window_state::Granularity g) {
  return word_bounds(node_text(v, node), offset, g);
}

// The remembered press loses its key as well, so it no longer names the text it was on.
void clear_selection(window_state::WindowState& rt) {
  rt.selection.state.clear();
  if (rt.input.pointer.text_click) rt.input.pointer.text_click->key.clear();
}

// Moves the focus to `offset` of `node`, keeping the anchor.
void extend_to(const input::HitView& v, window_state::SelectionState& s, std::uint32_t node, std::uint64_t offset) {
  // Both ends in one text are stored as no focus at all, and focus_offset then counts in the
  // anchor's text.
  const bool own = s.anchor_key && *s.anchor_key == v.nodes[node].key_path;
  if (own) {
    s.focus.reset();
  } else {
    s.focus = window_state::FocusEnd{.key = v.nodes[node].key_path, .text = std::string(node_text(v, node))};
  }
  s.focus_offset = offset;
}

// anchor_range keeps the whole first unit, so that a later drag can turn round it without losing
// it.
void start(const input::HitView& v, window_state::SelectionState& s, std::uint32_t node, std::uint64_t offset, std::uint32_t count) {
  const window_state::Granularity g = static_cast<window_state::Granularity>(count - 1);
  const window_state::ByteRange r = unit_range(v, node, offset, g);
  s.anchor_key = v.nodes[node].key_path;
  s.anchor_text = std::string(node_text(v, node));
  s.focus.reset();
  s.granularity = g;
  s.anchor_range = r;
  s.anchor_offset = r.start;
  s.focus_offset = r.end;
}

struct Item {
  std::uint32_t node = 0;
  commit::Rect rect;
};

// The painted rectangle wins where there is one, so that hits follow what is on screen.
commit::Rect shown_rect(const input::HitView& v, std::uint32_t i) {
  if (v.painted != nullptr && i < v.painted->visual.size()) {
    const el::Rect& r = v.painted->visual[i];
    return {.x0 = r.x, .y0 = r.y, .x1 = r.x + r.width, .y1 = r.y + r.height};
  }
  return v.nodes[i].rect;
}

struct TextLine {
  std::vector<Item> items;
  float top = 0, bottom = 0;
};

std::vector<TextLine> lines_of(const input::HitView& v, std::uint32_t scope) {
  std::vector<Item> items;
  for (const std::uint32_t i : scope_texts(v, scope)) items.push_back({i, shown_rect(v, i)});
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.rect.y0 < b.rect.y0; });
  std::vector<TextLine> lines;
  for (const Item& it : items) {
    if (!lines.empty() && it.rect.y0 < lines.back().bottom) {
      lines.back().items.push_back(it);
      lines.back().bottom = std::max(lines.back().bottom, it.rect.y1);
    } else {
      lines.push_back({.items = {it}, .top = it.rect.y0, .bottom = it.rect.y1});
    }
  }
  return lines;
}

struct Hit {
  std::uint32_t node = 0;
  std::uint64_t offset = 0;
};

// Needs a line with at least one item, which lines_of ensures. Items are ordered by their tops, so
// the lowest index has to be searched for.
std::uint32_t first_node(const TextLine& l) {
  return std::min_element(l.items.begin(), l.items.end(), [](auto& a, auto& b) { return a.node < b.node; })->node;
}
std::uint32_t last_node(const TextLine& l) {
  return std::max_element(l.items.begin(), l.items.end(), [](auto& a, auto& b) { return a.node < b.node; })->node;
}

// The text and offset the pointer stands for inside a scope: the nearest text
// on the line under it, else the end of the line above or the start of the
// line below.
std::optional<Hit> scope_hit(const input::HitView& v, std::uint32_t scope, SelectionPoint anchor, Point p) {
  const std::vector<TextLine> lines = lines_of(v, scope);
  const TextLine* above = nullptr;
  const TextLine* below = nullptr;
  for (const TextLine& l : lines) {
    if (l.top <= p.y && p.y < l.bottom) {
      // Zero when the pointer is within the text's width: for a text from x 10 to 50, x 4 gives 6,
      // x 30 gives 0 and x 60 gives 10.
      const auto distance = [&](const Item& it) { return std::max({0.0f, it.rect.x0 - p.x, p.x - it.rect.x1}); };
      const Item& best = *std::min_element(l.items.begin(), l.items.end(),
                                           [&](const Item& a, const Item& b) { return distance(a) < distance(b); });
      const std::optional<std::uint64_t> o = offset_at(v, best.node, p);
      if (!o) return std::nullopt;
      return Hit{best.node, *o};
    }
    // Lines come from top to bottom, so above ends up as the nearest line over the pointer and
    // below as the nearest under it.
    if (l.bottom <= p.y) above = &l;
    if (l.top > p.y && below == nullptr) below = &l;
  }
  const auto end_of = [&](const TextLine& l) { return Hit{last_node(l), node_text(v, last_node(l)).size()}; };
  const auto start_of = [&](const TextLine& l) { return Hit{first_node(l), 0}; };
  if (above && below) {
    // In the gap between two lines the anchor decides. Dragging down from an earlier text stops at
    // the end of the line above, so the next line is not entered before the pointer reaches it;
    // otherwise the selection reaches back to the start of the line below.
    return point_order(anchor) < point_order({first_node(*below)}) ? end_of(*above) : start_of(*below);
  }
  if (above) return end_of(*above);
  if (below) return start_of(*below);
  return std::nullopt;
}

}  // namespace

void press(window_state::WindowState& rt, const input::HitView& v, std::optional<std::uint32_t> target, Point p, double now) {
  // Returns before anything is changed, so the present selection survives the press.
  if (target && selection_blocked(v, *target)) return;
  window_state::SelectionState& s = rt.selection.state;
  const std::optional<std::uint32_t> top = input::hit::topmost_at(v, p);
  // A press on a link counts as off the text and so clears the selection.
  const bool on_text = top && input::hit::is_selectable_text(v.nodes[*top]) && !(v.link_at && v.link_at(*top, p));
  const std::optional<std::uint64_t> offset = on_text ? offset_at(v, *top, p) : std::nullopt;
  if (!offset) {
    clear_selection(rt);
    return;
  }
  const std::uint32_t count = click_count(rt.input.pointer, v.nodes[*top].key_path, now, p);
  const std::optional<SelectionPoint> anchor = anchor_point({v, s});
  // The scope is tested for presence first, since two texts without a scope would otherwise
  // compare equal as none and none.
  const bool same_place =
      anchor && (anchor->node == *top || (point_scope(v, *anchor) && point_scope(v, *anchor) == point_scope(v, {*top})));
  if (count == 1 && rt.input.modifiers[0] && same_place) {
    // A drag that follows then moves by character, even if the selection was begun by word or
    // line.
    s.granularity = window_state::Granularity::character;
    extend_to(v, s, *top, *offset);
  } else {
    start(v, s, *top, *offset, count);
  }
  s.dragging = true;
  settle(v, s);
}

void drag(window_state::WindowState& rt, const input::HitView& v, Point p) {
  window_state::SelectionState& s = rt.selection.state;
  const std::optional<SelectionPoint> anchor = anchor_point({v, s});
  if (!anchor) {
    // An anchor in a row scrolled out of its stack's window is held by the row's kept texts.
    if (!rows::ends_in_rows(rt)) s.clear();
    return;
  }
  const std::optional<std::string_view> scope_key = point_scope(v, *anchor);
  const std::optional<std::uint32_t> scope = scope_key ? find_node(v, *scope_key) : std::nullopt;
  std::optional<Hit> hit;
  if (scope) {
    hit = scope_hit(v, *scope, *anchor, p);
  } else if (const std::optional<std::uint64_t> o = offset_at(v, anchor->node, p)) {
    hit = Hit{anchor->node, *o};
  }
  // No hit leaves the selection as it stands.
  if (!hit) return;
  const window_state::ByteRange r = unit_range(v, hit->node, hit->offset, s.granularity);
  const window_state::ByteRange a = s.anchor_range;
  // Built as a copy, so that a move which changes neither end can return without touching the
  // state or settling it again.
  window_state::SelectionState next = s;
  if (hit->node == anchor->node) {
    // The first unit stays selected in both directions. With the anchor word at [4, 9), a pointer
    // in [10, 15) gives anchor 4 and focus 15, and one in [0, 3) gives anchor 9 and focus 0. The
    // max keeps the end at 9 when the pointer's unit ends inside the anchor's.
    const bool forwards = r.start >= a.start;
    next.anchor_offset = forwards ? a.start : a.end;
    next.focus_offset = forwards ? std::max(a.end, r.end) : r.start;
    next.focus.reset();
  } else {
    const bool forwards = point_order(*anchor) < point_order({hit->node});
    next.anchor_offset = forwards ? a.start : a.end;
    extend_to(v, next, hit->node, forwards ? r.end : r.start);
  }
  const auto focus_key = [](const window_state::SelectionState& x) { return x.focus ? std::optional(x.focus->key) : std::nullopt; };
  if (next.anchor_offset == s.anchor_offset && next.focus_offset == s.focus_offset && focus_key(next) == focus_key(s)) {
    return;
  }
  s = std::move(next);
  settle(v, s);
}

bool made(const window_state::WindowState& rt) {
  const input::HitView v = input::hit_view(rt);
  const Doc d{v, rt.selection.state};
  if (!selected_ranges(d).empty()) return true;
  const std::optional<SelectionPoint> a = anchor_point(d);
  const std::optional<SelectionPoint> f = a ? focus_point(d, a) : std::nullopt;
  // Two different ends count even when no selected range came out between them.
  return a && f && *a != *f;
}

}  // namespace kelp::selection
