/*
 * Turns a changed selection into at most one event for each listening element. update compares the
 * selection's key with the last one seen, finds the nodes the selection touches, and gives a
 * listener the shared snapshot when one of those nodes lies in its subtree. It sets that against
 * what the listener was given before and stores the new list for next time. Both last_seen and
 * notified live in the Selection passed in, so successive frames have to hand over the same one.
 */
#include "kelp/selection/notices.h"

#include <algorithm>
#include <variant>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/handlers.h"
#include "kelp/selection/copy_text.h"
#include "kelp/selection/key_scope.h"
#include "kelp/selection/rows/points.h"

namespace kelp::selection {
namespace {

using Notified = std::vector<std::pair<std::string, std::shared_ptr<const el::SelectedText>>>;

// Paths that differ but pass same_scope still count as the same piece, so such a change of path
// alone brings no event.
bool same_piece(const el::SelectedPiece& a, const el::SelectedPiece& b) {
  return (a.key_path == b.key_path || key_path::same_scope(a.key_path, b.key_path)) && a.text == b.text &&
         a.own_key == b.own_key && a.start == b.start && a.end == b.end && a.text_length == b.text_length &&
         a.whole == b.whole;
}

// The four-iterator form of std::equal also tells apart lists of different lengths.
bool equal_content(const el::SelectedText& a, const el::SelectedText& b) {
  return a.text == b.text && a.backward == b.backward &&
         std::equal(a.pieces.begin(), a.pieces.end(), b.pieces.begin(), b.pieces.end(), same_piece);
}

bool holds_any(const input::HitView& v, std::uint32_t listener, const std::vector<std::uint32_t>& touched) {
  return std::any_of(touched.begin(), touched.end(), [&](std::uint32_t t) {
    // The walk starts at the touched node itself, so a listener that is the selected text holds it
    // too.
    for (std::optional<std::uint32_t> n = t; n; n = v.nodes[*n].parent) {
      if (*n == listener) return true;
    }
    return false;
  });
}

// The entry for `key`, or else the first entry naming the same element.
std::shared_ptr<const el::SelectedText> take_old(Notified& map, const std::string& key) {
  // The whole list is searched for the exact key first, so an earlier entry that merely shares the
  // scope does not win over it.
  auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == key; });
  if (it == map.end()) {
    it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return key_path::same_scope(e.first, key); });
  }
  if (it == map.end()) return nullptr;
  std::shared_ptr<const el::SelectedText> old = std::move(it->second);
  // Erased so that one entry answers for one listener.
  map.erase(it);
  return old;
}

// An end that lies in a row that is not built is held, for the elements
// watching the selection, by the element of the row's virtual stack.
void add_row_holders(const input::HitView& v, const window_state::SelectionState& s, std::vector<std::uint32_t>& touched) {
  if (v.stacks == nullptr || v.kept_rows == nullptr) return;
  const rows::RowsCx cx{.v = v, .stacks = *v.stacks, .states = std::nullopt, .kept = *v.kept_rows};
  const std::optional<rows::Point> a = rows::anchor_point(cx, s);
  const std::optional<rows::Point> f = a ? rows::focus_point(cx, s, a) : std::nullopt;
  if (!a || !f) return;
  // With both ends at one point, an empty range or one past the text is held by nobody: anchor 3
  // and focus 3 add no stack.
  if (*a == *f) {
    const std::uint64_t lo = std::min(s.anchor_offset, s.focus_offset);
    const std::uint64_t hi = std::max(s.anchor_offset, s.focus_offset);
    if (lo >= hi || hi > rows::point_text(cx, *a).size()) return;
  }
  for (const rows::Point* p : {&*a, &*f}) {
    const auto* kept = std::get_if<rows::KeptPoint>(p);
    if (kept == nullptr) continue;
    const std::optional<std::uint32_t> stack = find_node(v, rows::kept_text(cx, *kept).list_key);
    // Both ends may lie in rows of the same stack, which is then added once.
    if (stack && std::ranges::find(touched, *stack) == touched.end()) touched.push_back(*stack);
  }
}

// A null value with had set tells the element that the selection has left it.
runtime::InputEvent event(std::string key, std::shared_ptr<const el::SelectedText> value, bool had, bool dragging) {
  runtime::InputEvent e(runtime::EventKind::selection_change, std::move(key));
  auto payload = std::make_unique<window_state::ChangePayload>();
  payload->change = {.selection = std::move(value), .had_selection = had, .dragging = dragging};
  e.payload = std::move(payload);
  return e;
}

}  // namespace

bool listens(const commit::FlatNode& n) { return n.handlers && n.handlers->on_selection_change; }

std::vector<runtime::InputEvent> update(const input::HitView& v, window_state::Selection& sel, std::uint64_t generation,
                                        const Listening& listening) {
  window_state::SelectionKey key = current_key(sel.state, generation);
  if (sel.last_seen && *sel.last_seen == key) return {};
  // Read before last_seen is overwritten below. A release may leave the text as it was, and this
  // flag is then what lets the last event go out.
  const bool drag_ended = sel.last_seen && sel.last_seen->dragging && !sel.state.dragging;
  sel.last_seen = std::move(key);
  std::vector<std::uint32_t> listeners;
  for (const std::uint32_t i : listening()) {
    if (i >= v.nodes.size()) base::fatal("selection notices: a listening node is beyond the list");
    if (is_live(v, i)) listeners.push_back(i);
  }
  // Earlier holders keep the update going even with no listeners left, so that notified is brought
  // up to date.
  if (sel.notified.empty() && listeners.empty()) return {};
  std::vector<std::uint32_t> touched;
  for (const SelectedRange& r : selected_ranges({v, sel.state})) touched.push_back(r.node);
  add_row_holders(v, sel.state, touched);
  const bool anyone_holds =
      std::any_of(listeners.begin(), listeners.end(), [&](std::uint32_t l) { return holds_any(v, l, touched); });
  // Returns before the snapshot is built when there is nobody to give it to and nobody to take it
  // from.
  if (sel.notified.empty() && !anyone_holds) return {};
  const std::shared_ptr<const el::SelectedText> value = touched.empty() ? nullptr : snapshot(v, sel, generation);
  std::vector<runtime::InputEvent> out;
  Notified next;
  for (const std::uint32_t l : listeners) {
    const std::string& path = v.nodes[l].key_path;
    std::shared_ptr<const el::SelectedText> given = value && holds_any(v, l, touched) ? value : nullptr;
    const std::shared_ptr<const el::SelectedText> old = take_old(sel.notified, path);
    if (!old && given) {
      out.push_back(event(path, given, false, sel.state.dragging));
    } else if (old && !given) {
      out.push_back(event(path, nullptr, true, sel.state.dragging));
    } else if (old && given) {
      // The pointer test spares comparing the texts when the snapshot is the same object as
      // before.
      const bool same = old == given || equal_content(*old, *given);
      if (!same || drag_ended) out.push_back(event(path, given, true, sel.state.dragging));
    }
    // Moved only now, since the events above copy it.
    if (given) next.emplace_back(path, std::move(given));
  }
  // Entries that no live listener took are dropped here without an event.
  sel.notified = std::move(next);
  return out;
}

}  // namespace kelp::selection
