/*
 * Picks one target node and selects it: a scope from its first to its last text, or a lone text as
 * both ends. A resolved anchor alone decides the target; the remembered scope and then the
 * window's single owner are tried only without one. The state is written last, after every return
 * that finds nothing.
 */
#include "kelp/selection/select_all.h"

#include "kelp/commit/flat_node.h"
#include "kelp/selection/settle.h"

namespace kelp::selection {
namespace {

// The element a text belongs to for select-all: its scope, else itself.
std::uint32_t owner(const input::HitView& v, std::uint32_t text) { return scope_node(v, text).value_or(text); }

std::optional<std::uint32_t> remembered_target(const input::HitView& v, const window_state::SelectionState& s) {
  if (!s.remembered_scope) return std::nullopt;
  const std::optional<std::uint32_t> r = find_node(v, *s.remembered_scope);
  if (!r) return std::nullopt;
  // A remembered scope that has lost its texts counts as no target, which lets the single-owner
  // check have its turn.
  if (v.nodes[*r].selection_scope) return scope_texts(v, *r).empty() ? std::nullopt : r;
  return is_selectable(v, *r) ? r : std::nullopt;
}

// With nothing selected: the one owner every selectable text of the window shares.
std::optional<std::uint32_t> single_owner(const input::HitView& v) {
  std::optional<std::uint32_t> found;
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    if (!is_selectable(v, i)) continue;
    const std::uint32_t o = owner(v, i);
    // Texts without a scope own themselves, so two of them already make two owners and nothing is
    // selected.
    if (found && *found != o) return std::nullopt;
    found = o;
  }
  return found;
}

}  // namespace

std::optional<std::string> select_all(const input::HitView& v, window_state::SelectionState& s) {
  const std::optional<SelectionPoint> a = anchor_point({v, s});
  std::optional<std::uint32_t> target;
  if (a) {
    target = owner(v, a->node);
  } else {
    target = remembered_target(v, s);
    if (!target) target = single_owner(v);
  }
  if (!target) return std::nullopt;
  if (v.nodes[*target].selection_scope) {
    const std::vector<std::uint32_t> texts = scope_texts(v, *target);
    if (texts.empty()) return std::nullopt;
    set_range(v, s, {texts.front()}, {texts.back()});
  } else {
    set_range(v, s, {*target}, {*target});
  }
  return v.nodes[*target].key_path;
}

}  // namespace kelp::selection
