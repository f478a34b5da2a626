/*
 * Turns the stored selection, which holds key paths, offsets and copies of the texts, into live
 * nodes and byte ranges. The anchor is resolved first and the focus against it; both must succeed
 * before ranges or direction are worked out. An end resolves only while its key path names a live
 * selectable text and the part of that text in use still equals the stored copy. Nothing is
 * cached, so each call reads the nodes as they are now.
 */
#include "kelp/selection/selectable.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/el/text_body.h"
#include "kelp/selection/key_scope.h"

namespace kelp::selection {
namespace {

// The prefix check of an end: the stored text and the current one agree up to
// the offsets in use, at a character boundary.
bool text_holds(std::string_view stored, std::string_view current, std::uint64_t n) {
  return key_path::starts_with_at_char(stored, current, n);
}

bool descends_from(const input::HitView& v, std::uint32_t i, std::uint32_t root) {
  return commit::descends_from(v.nodes, i, root);
}

std::uint64_t length_of(const input::HitView& v, std::uint32_t i) { return node_text(v, i).size(); }

}  // namespace

bool is_live(const input::HitView& v, std::uint32_t i) { return input::hit::eligible(v, i); }

bool is_selectable(const input::HitView& v, std::uint32_t i) {
  const commit::FlatNode& n = input::hit::node_at(v, i);
  return n.text && n.text->selectable != 0 && n.text->secure == 0 && !n.edit && is_live(v, i);
}

std::optional<std::uint32_t> scope_node(const input::HitView& v, std::uint32_t i) {
  for (std::optional<std::uint32_t> a = input::hit::node_at(v, i).parent; a; a = v.nodes[*a].parent) {
    if (v.nodes[*a].selection_scope) return a;
  }
  return std::nullopt;
}

bool in_scope(const input::HitView& v, std::uint32_t i, std::uint32_t scope) {
  return is_selectable(v, i) && scope_node(v, i) == scope;
}

std::string_view node_text(const input::HitView& v, std::uint32_t i) {
  const commit::FlatNode& n = input::hit::node_at(v, i);
  return n.text ? std::string_view(n.text->text) : std::string_view();
}

// Nodes that are not live are passed over, so a leaving node does not hide a live one with the
// same key path. The scan is linear over all nodes.
std::optional<std::uint32_t> find_node(const input::HitView& v, std::string_view key) {
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    if (v.nodes[i].key_path == key && is_live(v, i)) return i;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> scope_texts(const input::HitView& v, std::uint32_t scope) {
  std::vector<std::uint32_t> out;
  // A subtree follows its root without gaps in flat order, so the first node outside it ends the
  // loop. Texts of a scope nested inside are dropped by the scope check.
  for (std::uint32_t i = scope + 1; i < v.nodes.size() && descends_from(v, i, scope); ++i) {
    if (in_scope(v, i, scope)) out.push_back(i);
  }
  return out;
}

std::optional<SelectionPoint> point_for_key(const input::HitView& v, std::string_view key) {
  const std::optional<std::uint32_t> i = find_node(v, key);
  if (!i || !is_selectable(v, *i)) return std::nullopt;
  return SelectionPoint{*i};
}

// Live nodes take even words, which leaves the odd ones for rows of stacks: node 5 is 10, the rows
// of a stack at node 5 are 11, and node 6 is 12.
OrderKey point_order(SelectionPoint p) { return {2ull * p.node, 0, 0}; }

std::string_view point_key(const input::HitView& v, SelectionPoint p) { return v.nodes[p.node].key_path; }

std::optional<std::string_view> point_scope(const input::HitView& v, SelectionPoint p) {
  const std::optional<std::uint32_t> s = scope_node(v, p.node);
  if (!s) return std::nullopt;
  return std::string_view(v.nodes[*s].key_path);
}

std::optional<SelectionPoint> anchor_point(const Doc& d) {
  if (!d.s.anchor_key) return std::nullopt;
  const std::optional<SelectionPoint> p = point_for_key(d.v, *d.s.anchor_key);
  if (!p) return std::nullopt;
  std::uint64_t n = 0;
  if (!d.s.focus) {
    // Only the bytes up to the furthest offset must be unchanged. With offsets 2 and 9 and a range
    // end of 5, the first nine bytes are compared, so text appended later does not end the
    // selection.
    n = std::max({d.s.anchor_offset, d.s.focus_offset, d.s.anchor_range.end});
  } else {
    const std::optional<SelectionPoint> q = point_for_key(d.v, d.s.focus->key);
    // An anchor before its focus covers the rest of its own text.
    n = q && point_order(*p) < point_order(*q) ? d.s.anchor_text.size()
                                                : std::max(d.s.anchor_range.end, d.s.anchor_offset);
  }
  if (!text_holds(d.s.anchor_text, point_text(d.v, *p), n)) return std::nullopt;
  return p;
}

std::optional<SelectionPoint> focus_point(const Doc& d, std::optional<SelectionPoint> anchor) {
  if (!d.s.focus) return anchor;
  const std::optional<SelectionPoint> q = point_for_key(d.v, d.s.focus->key);
  if (!q) return std::nullopt;
  // This mirrors the anchor's check. A focus after the anchor covers its text from the start to
  // its offset, so only that much must hold; a focus before it covers the rest of its text, so the
  // whole stored text must.
  const std::uint64_t n =
      anchor && point_order(*anchor) < point_order(*q) ? d.s.focus_offset : d.s.focus->text.size();
  // Two texts are one selection only inside one scope.
  const std::optional<std::string_view> qs = point_scope(d.v, *q);
  const std::optional<std::string_view> as = anchor ? point_scope(d.v, *anchor) : std::nullopt;
  if (!qs || !as || *qs != *as) return std::nullopt;
  if (!text_holds(d.s.focus->text, point_text(d.v, *q), n)) return std::nullopt;
  return q;
}

std::vector<SelectedRange> selected_ranges(const Doc& d) {
  const std::optional<SelectionPoint> a = anchor_point(d);
  const std::optional<SelectionPoint> f = a ? focus_point(d, a) : std::nullopt;
  if (!a || !f) return {};
  if (*a == *f) {
    const std::uint64_t lo = std::min(d.s.anchor_offset, d.s.focus_offset);
    const std::uint64_t hi = std::max(d.s.anchor_offset, d.s.focus_offset);
    // An offset past the current end gives no range here, while a selection across texts cuts its
    // offsets to the length.
    if (lo < hi && hi <= length_of(d.v, a->node)) return {{a->node, lo, hi}};
    return {};
  }
  const bool anchor_first = point_order(*a) < point_order(*f);
  const SelectionPoint start = anchor_first ? *a : *f, end = anchor_first ? *f : *a;
  const std::uint64_t start_offset = anchor_first ? d.s.anchor_offset : d.s.focus_offset;
  const std::uint64_t end_offset = anchor_first ? d.s.focus_offset : d.s.anchor_offset;
  // A selection across texts needs the anchor's scope, live.
  const std::optional<std::string_view> scope_key = point_scope(d.v, *a);
  const std::optional<std::uint32_t> scope = scope_key ? find_node(d.v, *scope_key) : std::nullopt;
  if (!scope) return {};
  std::vector<SelectedRange> out;
  // The texts between the ends are taken whole. From offset 3 in a text of 10 bytes, over one of
  // 6, to offset 2 in a third, the ranges are 3 to 10, 0 to 6 and 0 to 2.
  for (std::uint32_t i = start.node; i <= end.node; ++i) {
    if (!in_scope(d.v, i, *scope)) continue;
    const std::uint64_t n = length_of(d.v, i);
    const std::uint64_t s = i == start.node ? std::min(start_offset, n) : 0;
    const std::uint64_t e = i == end.node ? std::min(end_offset, n) : n;
    // An end that covers nothing, such as a last text with offset 0, is left out, which keeps
    // every range non-empty.
    if (s < e) out.push_back({i, s, e});
  }
  return out;
}

bool is_backward(const Doc& d) {
  const std::optional<SelectionPoint> a = anchor_point(d);
  const std::optional<SelectionPoint> f = a ? focus_point(d, a) : std::nullopt;
  if (!a || !f) return false;
  // Offsets can be compared only within one text; across texts the document order decides. Equal
  // offsets count as forward.
  if (*a == *f) return d.s.focus_offset < d.s.anchor_offset;
  return point_order(*f) < point_order(*a);
}

}  // namespace kelp::selection
