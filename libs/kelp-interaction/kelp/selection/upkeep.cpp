/*
 * Runs after a commit to carry the selection over to the new nodes, or to clear it. `after_commit`
 * first rebinds the anchor and then the focus, resolves both, compares the content between them
 * with the stored hash and finally refreshes the stored texts. The anchor comes first because the
 * focus is resolved relative to it. Moving the anchor also moves the notices recorded under its
 * old path, so listeners keep their history.
 */
#include "kelp/selection/upkeep.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/selection/key_scope.h"
#include "kelp/selection/settle.h"

namespace kelp::selection {
namespace {

// The old path and its ancestors' paths, nearest first.
std::vector<std::string_view> path_and_ancestors(std::string_view key) {
  // For a/b/c this gives a/b/c, a/b, a. The entries are views into the caller's string, which must
  // stay unchanged while they are used.
  std::vector<std::string_view> out{key};
  for (std::size_t slash = key.rfind('/'); slash != std::string_view::npos; slash = key.rfind('/')) {
    key = key.substr(0, slash);
    out.push_back(key);
  }
  return out;
}

struct Ends {
  std::optional<SelectionPoint> anchor, focus;
};

Ends resolve(const input::HitView& v, const window_state::SelectionState& s) {
  const Doc d{v, s};
  const std::optional<SelectionPoint> a = anchor_point(d);
  return {.anchor = a, .focus = a ? focus_point(d, a) : std::nullopt};
}

// Moves the anchor's key to the one node that now holds its text.
bool rebind_anchor(const input::HitView& v, window_state::Selection& sel) {
  window_state::SelectionState& s = sel.state;
  // An anchor that still resolves is left alone, even if another text would match too.
  if (anchor_point({v, s})) return false;
  const std::uint64_t bound = std::max(s.anchor_offset, s.focus_offset);
  const std::optional<std::uint32_t> to = rebind_candidate(v, *s.anchor_key, s.anchor_text, bound);
  if (!to) return false;
  // Must run before the key is overwritten, since it reads the old path through a view of that
  // string.
  move_notices(v, sel, *s.anchor_key, *to);
  s.anchor_key = v.nodes[*to].key_path;
  return true;
}

bool rebind_focus(const input::HitView& v, window_state::SelectionState& s) {
  if (!s.focus) return false;
  const Doc d{v, s};
  const std::optional<SelectionPoint> a = anchor_point(d);
  if (!a || focus_point(d, a)) return false;
  const std::optional<std::uint32_t> to = rebind_candidate(v, s.focus->key, s.focus->text, s.focus_offset);
  if (!to) return false;
  s.focus->key = v.nodes[*to].key_path;
  return true;
}

// The stored texts follow the texts the ends resolved to.
void refresh_snapshots(const input::HitView& v, window_state::SelectionState& s, const Ends& e) {
  // Both ends must have resolved, as they are dereferenced unchecked. Strings are copied only when
  // they differ.
  if (point_key(v, *e.anchor) != *s.anchor_key) s.anchor_key = std::string(point_key(v, *e.anchor));
  if (point_text(v, *e.anchor) != s.anchor_text) s.anchor_text = std::string(point_text(v, *e.anchor));
  if (!s.focus || *e.focus == *e.anchor) return;
  if (point_key(v, *e.focus) != s.focus->key) s.focus->key = std::string(point_key(v, *e.focus));
  if (point_text(v, *e.focus) != s.focus->text) s.focus->text = std::string(point_text(v, *e.focus));
}

}  // namespace

std::optional<std::uint32_t> rebind_candidate(const input::HitView& v, std::string_view old_key, std::string_view stored,
                                              std::uint64_t n) {
  std::optional<std::uint32_t> found;
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    if (!is_selectable(v, i) || !key_path::same_scope(old_key, v.nodes[i].key_path)) continue;
    // With "Hello" stored and `n` at 4, "Hello there" qualifies and "Help" does not.
    if (!key_path::starts_with_at_char(stored, node_text(v, i), n)) continue;
    if (found) return std::nullopt;  // two texts could be the one that moved
    found = i;
  }
  return found;
}

void move_notices(const input::HitView& v, window_state::Selection& sel, std::string_view old_key, std::uint32_t to) {
  // The node climbs to its parent for each old path that loses a segment, and the walk stops when
  // either side runs out.
  std::optional<std::uint32_t> node = to;
  for (const std::string_view old : path_and_ancestors(old_key)) {
    if (!node) return;
    const std::string& now = v.nodes[*node].key_path;
    auto& map = sel.notified;
    const auto from = std::ranges::find_if(map, [&](const auto& e) { return e.first == old; });
    if (from != map.end() && old != now) {
      // The value is taken out before the erases, which invalidate `from`. An entry already under
      // the new key is removed, so the moved one replaces it.
      auto value = std::move(from->second);
      map.erase(from);
      std::erase_if(map, [&](const auto& e) { return e.first == now; });
      map.emplace_back(now, std::move(value));
    }
    node = v.nodes[*node].parent;
  }
}

bool after_commit(const input::HitView& v, window_state::Selection& sel) {
  window_state::SelectionState& s = sel.state;
  if (!s.anchor_key) return false;
  const bool moved = rebind_anchor(v, sel);
  const bool focus_moved = rebind_focus(v, s);
  const Ends e = resolve(v, s);
  // A moved end measures the content between the ends afresh.
  if ((moved || focus_moved) && e.anchor && e.focus) s.content_hash = content_hash(v, *e.anchor, *e.focus);
  // A selection inside one text has nothing between its ends, so its hash is not compared.
  const bool keep = e.anchor && e.focus && (!s.focus || content_hash(v, *e.anchor, *e.focus) == s.content_hash);
  if (!keep) {
    s.clear();
    return true;
  }
  refresh_snapshots(v, s, e);
  return false;
}

}  // namespace kelp::selection
