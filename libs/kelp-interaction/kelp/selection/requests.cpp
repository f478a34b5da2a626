/*
 * Carries out a handler's request against the window's selection state. apply_request builds one
 * view of the nodes and passes it to apply_to, which dispatches on the kind of request; ranges and
 * select-alls resolve their key to a node through find_requested before they touch the state. A
 * request of those two kinds that the live nodes cannot satisfy goes on to the rows of the virtual
 * stacks, and the notices of a silent request run last.
 */
#include "kelp/selection/requests.h"

#include <algorithm>
#include <variant>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/input/view.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/selection/settle.h"
#include "kelp/selection/text_at.h"

namespace kelp::selection {
namespace {

using Request = runtime::SelectionRequest;

bool matches(const commit::FlatNode& n, std::string_view key) {
  return n.key_path == key || runtime::path_matches_key(key, n.key_path, n.key);
}

// `root` itself or a node below it.
bool in_subtree(const input::HitView& v, std::uint32_t i, std::uint32_t root) {
  return i == root || commit::descends_from(v.nodes, i, root);
}

bool select_range(const input::HitView& v, window_state::SelectionState& s, const Request::SelectRange& r) {
  const std::optional<std::uint32_t> n = find_requested(v, r.key);
  if (!n || !is_selectable(v, *n)) return false;
  const std::string_view text = node_text(v, *n);
  const std::uint64_t start = clamp_to_char(text, r.start);
  // A reversed range collapses instead of failing: a request for 8..3 takes max(8, 3) = 8, so both
  // ends clamp to the same place and the selection is empty there.
  const std::uint64_t end = clamp_to_char(text, std::max(r.start, r.end));
  s.select_in_text(v.nodes[*n].key_path, std::string(text), start, end);
  settle(v, s);
  return true;
}

// The first selectable text in `root`'s subtree, and the last one of its scope
// there (itself when it lies in no scope).
std::optional<std::pair<std::uint32_t, std::uint32_t>> first_and_last(const input::HitView& v, std::uint32_t root) {
  std::optional<std::uint32_t> first;
  std::uint32_t i = root;
  // Relies on a subtree being one contiguous run of nodes that begins at its root, so the first
  // node outside it ends the search.
  for (; i < v.nodes.size() && in_subtree(v, i, root); ++i) {
    if (is_selectable(v, i)) {
      first = i;
      break;
    }
  }
  if (!first) return std::nullopt;
  const std::optional<std::uint32_t> scope = scope_node(v, *first);
  std::uint32_t last = *first;
  // Goes on from the first text, so `last` can only move forward; without a scope the loop does
  // not run and both ends are the same text.
  for (; scope && i < v.nodes.size() && in_subtree(v, i, root); ++i) {
    if (in_scope(v, i, *scope)) last = i;
  }
  return std::pair{*first, last};
}

bool select_all_of(const input::HitView& v, window_state::SelectionState& s, const Request::SelectAll& r) {
  const std::optional<std::uint32_t> n = find_requested(v, r.key);
  if (!n) return false;
  // A scope element with no texts of its own falls through to the subtree search below.
  if (v.nodes[*n].selection_scope) {
    const std::vector<std::uint32_t> texts = scope_texts(v, *n);
    if (!texts.empty()) {
      set_range(v, s, {texts.front()}, {texts.back()});
      return true;
    }
  }
  const auto ends = first_and_last(v, *n);
  if (!ends) return false;
  set_range(v, s, {ends->first}, {ends->second});
  return true;
}

}  // namespace

std::optional<std::uint32_t> find_requested(const input::HitView& v, std::string_view key) {
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    // A matching node that is not live is passed over, so a later live node with the same key can
    // still be found.
    if (matches(v.nodes[i], key) && is_live(v, i)) return i;
  }
  return std::nullopt;
}

bool apply_to(const input::HitView& v, window_state::SelectionState& s, const runtime::SelectionRequest& r) {
  if (const auto* range = std::get_if<Request::SelectRange>(&r.what)) return select_range(v, s, *range);
  if (const auto* all = std::get_if<Request::SelectAll>(&r.what)) return select_all_of(v, s, *all);
  // Clearing reports whether there was an anchor to drop; apply_request does not take a false from
  // it as a reason to search the rows.
  const bool had = s.anchor_key.has_value();
  s.clear();
  return had;
}

void apply_request(window_state::WindowState& rt, const runtime::SelectionRequest& r, bool silent,
                   const Listening& listening) {
  const input::HitView v = input::hit_view(rt);
  // A text not built (in a virtual stack's row out of view) is looked for in the rows.
  if (!apply_to(v, rt.selection.state, r) && !std::holds_alternative<runtime::SelectionRequest::Clear>(r.what)) {
    (void)rows::request_in_rows(rt, r);
  }
  if (silent) (void)update(v, rt.selection, rt.commit_generation, listening);
}

}  // namespace kelp::selection
