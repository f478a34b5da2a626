/*
 * Turns a selection into text, both as the cached record that snapshot hands out and as the string
 * that selection_text gives for the clipboard. Both get their ranges from selected_ranges and join
 * them through ranges_text, which places separators by comparing node rectangles. Only
 * selection_text consults an on_copy handler and works without the cache. Node numbers index
 * v.nodes, so ranges and view must belong to the same tree.
 */
#include "kelp/selection/copy_text.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/handlers.h"
#include "kelp/el/text_body.h"

namespace kelp::selection {
namespace {

using commit::Rect;

// The node as drawn in the last paint when it has a size there, else as laid out.
Rect node_rect(const input::HitView& v, std::uint32_t i) {
  // The painted list may be shorter than the node list, so the index is checked before it is used.
  if (v.painted != nullptr && i < v.painted->visual.size()) {
    const el::Rect& r = v.painted->visual[i];
    if (r.width > 0 || r.height > 0) return {.x0 = r.x, .y0 = r.y, .x1 = r.x + r.width, .y1 = r.y + r.height};
  }
  return v.nodes[i].rect;
}

// Nullopt means the node has no text body, which ranges_text treats differently from an empty
// string: it then adds no separator either.
std::optional<std::string> copyable(const input::HitView& v, std::uint32_t i, std::uint64_t start,
                                    std::uint64_t end) {
  const commit::FlatNode& n = v.nodes[i];
  if (!n.text) return std::nullopt;
  return n.text->copy_text(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
}

// With base "a/b", the node "a/b/c" gives "c", the base itself gives an empty path, and a node
// outside the base keeps its full path.
std::string relative_path(const input::HitView& v, std::uint32_t i, std::uint32_t base) {
  const std::string& path = v.nodes[i].key_path;
  if (i == base) return {};
  const std::string& b = v.nodes[base].key_path;
  // The slash test keeps "a/bc" from counting as a child of "a/b".
  if (path.size() > b.size() && path.starts_with(b) && path[b.size()] == '/') return path.substr(b.size() + 1);
  return path;
}

bool is_ancestor_or_self(const input::HitView& v, std::uint32_t a, std::uint32_t i) {
  for (std::optional<std::uint32_t> n = i; n; n = v.nodes[*n].parent) {
    if (*n == a) return true;
  }
  return false;
}

// The first node from `from` upwards with a copy handler that also holds `to`.
std::optional<std::uint32_t> copy_handler(const input::HitView& v, std::uint32_t from, std::uint32_t to) {
  for (std::optional<std::uint32_t> n = from; n; n = v.nodes[*n].parent) {
    const auto& h = v.nodes[*n].handlers;
    if (h && h->on_copy && is_ancestor_or_self(v, *n, to)) return n;
  }
  return std::nullopt;
}

}  // namespace

std::string_view separator(const input::HitView& v, std::uint32_t previous, std::uint32_t next,
                           std::string_view so_far) {
  // The half unit absorbs rounding. After a box spanning x 0 to 50 and y 0 to 20, one starting at
  // (60, 0) gets a tab; one starting at y 20 fails 20 < 19.5 and gets a line break.
  const Rect p = node_rect(v, previous), c = node_rect(v, next);
  if (c.y0 < p.y1 - 0.5f && c.x0 >= p.x1 - 0.5f) return "\t";
  return so_far.ends_with('\n') ? "" : "\n";
}

window_state::ByteRange content_span(const el::TextBody& body) {
  std::uint64_t lo = 0, hi = body.text.size();
  // Repeats until nothing moves, because the skips may touch and come in any order. With skips
  // [2,4) and [0,2), the first pass moves lo to 2 and the second to 4. A move strictly raises lo
  // or lowers hi, so the loop ends. Skips strictly inside the span change nothing.
  for (bool moved = true; moved;) {
    moved = false;
    for (const el::TextRange& r : body.copy_skips) {
      if (r.start <= lo && lo < r.end) lo = r.end, moved = true;
      if (r.start < hi && hi <= r.end) hi = r.start, moved = true;
    }
  }
  if (lo >= hi) return {0, body.text.size()};
  return {lo, hi};
}

el::SelectedPiece piece(const input::HitView& v, std::uint32_t i, std::uint64_t start, std::uint64_t end, bool relative,
                    std::uint32_t base) {
  const commit::FlatNode& n = v.nodes[i];
  el::SelectedPiece out{.key_path = relative ? relative_path(v, i, base) : n.key_path,
                    .text = copyable(v, i, start, end).value_or(std::string()),
                    .own_key = n.key.copy(),
                    .start = start,
                    .end = end,
                    .text_length = n.text ? n.text->text.size() : 0};
  // A piece counts as whole when it covers content_span, so leaving out a copy-excluded prefix or
  // suffix does not matter. Empty texts and empty ranges are not tested.
  if (n.text && !n.text->text.empty() && start < end) {
    const window_state::ByteRange content = content_span(*n.text);
    out.whole = start <= content.start && end >= content.end;
  }
  return out;
}

std::string ranges_text(const input::HitView& v, std::span<const SelectedRange> ranges) {
  std::string out;
  std::optional<std::uint32_t> previous;
  for (const SelectedRange& r : ranges) {
    const std::optional<std::string> text = copyable(v, r.node, r.start, r.end);
    // A range without text does not become the previous one, so the next separator is measured
    // from the last text really written.
    if (!text) continue;
    if (previous) out += separator(v, *previous, r.node, out);
    out += *text;
    previous = r.node;
  }
  return out;
}

window_state::SelectionKey current_key(const window_state::SelectionState& s, std::uint64_t generation) {
  return {.anchor_key = s.anchor_key,
          .focus_key = s.focus ? std::optional(s.focus->key) : std::nullopt,
          .generation = generation,
          .anchor_offset = s.anchor_offset,
          .focus_offset = s.focus_offset,
          .dragging = s.dragging};
}

std::shared_ptr<const el::SelectedText> snapshot(const input::HitView& v, window_state::Selection& sel, std::uint64_t generation) {
  if (!sel.state.anchor_key) return nullptr;
  // The flag is set while the record is being built; entering again during that time is fatal
  // instead of reading a half-updated cache.
  if (sel.cache_busy) base::fatal("already borrowed");
  window_state::SelectionKey key = current_key(sel.state, generation);
  // An unchanged key returns the same shared object. The generation is part of the key, so a new
  // one forces a rebuild even when both ends stayed put.
  if (sel.cache && sel.cache->key == key) return sel.cache->value;
  sel.cache_busy = true;
  const Doc d{v, sel.state};
  const std::vector<SelectedRange> ranges = selected_ranges(d);
  std::shared_ptr<const el::SelectedText> value;
  if (!ranges.empty()) {
    auto made = std::make_shared<el::SelectedText>();
    for (const SelectedRange& r : ranges) made->pieces.push_back(piece(v, r.node, r.start, r.end, false, 0));
    made->text = ranges_text(v, ranges);
    made->backward = is_backward(d);
    value = std::move(made);
  }
  // A selection without ranges is cached too, as a null value, which saves computing the ranges
  // again.
  sel.cache = window_state::Selection::Cached{.key = std::move(key), .value = value};
  sel.cache_busy = false;
  return value;
}

std::optional<std::string> selection_text(const input::HitView& v, const window_state::SelectionState& s) {
  const Doc d{v, s};
  const std::vector<SelectedRange> ranges = selected_ranges(d);
  if (ranges.empty()) return std::nullopt;
  std::string text = ranges_text(v, ranges);
  // The handler must enclose both the first and the last range, so one that sits around only part
  // of the selection is passed over for one further up.
  const std::optional<std::uint32_t> u = copy_handler(v, ranges.front().node, ranges.back().node);
  if (!u) return text.empty() ? std::nullopt : std::optional(std::move(text));
  // The handler sees every text of the selection's scope under it, the
  // unselected ones with empty ranges.
  const std::uint32_t first = ranges.front().node;
  const std::optional<std::uint32_t> scope = scope_node(v, first);
  el::SelectedText given{.text = text, .backward = is_backward(d)};
  // Stops at the first node outside *u, which relies on a subtree lying contiguously after its
  // root in v.nodes.
  for (std::uint32_t i = *u; i < v.nodes.size() && is_ancestor_or_self(v, *u, i); ++i) {
    // Without a scope node, only the first selected node is offered to the handler.
    if (!is_selectable(v, i) || (scope ? scope_node(v, i) != scope : i != first)) continue;
    const auto hit = std::find_if(ranges.begin(), ranges.end(), [&](const SelectedRange& r) { return r.node == i; });
    given.pieces.push_back(hit != ranges.end() ? piece(v, i, hit->start, hit->end, true, *u) : piece(v, i, 0, 0, true, *u));
  }
  const el::SharedFn<std::optional<std::string>(const el::SelectedText&)> handler = v.nodes[*u].handlers->on_copy;
  // A handler that returns nullopt leaves the joined text in force, while a string it returns is
  // used as it is, even when empty.
  if (std::optional<std::string> replaced = handler(given)) return replaced;
  return text.empty() ? std::nullopt : std::optional(std::move(text));
}

}  // namespace kelp::selection
