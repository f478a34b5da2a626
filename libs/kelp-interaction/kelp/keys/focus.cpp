#include "kelp/keys/focus.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kelp/commit/flat_tree.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/playground/staging.h"
#include "kelp/el/control.h"
#include "kelp/el/visual.h"
#include "kelp/el/wipe.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/focusable.h"
#include "kelp/input/hover/looks.h"
#include "kelp/input/keyboard/raw_key.h"
#include "kelp/input/node_facts.h"
#include "kelp/input/view.h"
#include "kelp/selection/selectable.h"
#include "kelp/window_state/window_state.h"

namespace kelp::focus {
namespace {

using commit::FlatNode;

constexpr std::string_view kFrameKey = "kelp-frame";
constexpr std::string_view kCaptionKey = "kelp-caption";

// Known to the motion scene with every ancestor: the modal is on screen.
bool registered(const window_state::WindowState& rt, std::uint32_t node) {
  const kelp_motion::Scene* scene = rt.motion.get();
  if (scene == nullptr || scene->node_count() == 0) return false;
  for (std::optional<std::uint32_t> at = node; at; at = rt.nodes[*at].parent) {
    if (!scene->slot_of(rt.nodes[*at].id)) return false;
  }
  return true;
}

// The nodes with a dismiss handler, found again for every list.
std::span<const std::uint32_t> dismiss_nodes(window_state::WindowState& rt) {
  return rt.key_state.dismiss_nodes.of(rt.nodes, rt.commit_generation, &rt.node_succession,
                                       rt.key_state.tree_generation);
}

// The last node with a dismiss handler that is on screen and not leaving.
std::optional<std::uint32_t> find_modal(window_state::WindowState& rt) {
  const std::span<const std::uint32_t> candidates = dismiss_nodes(rt);
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (!input::exit_mask::is_exiting(rt, *it) && registered(rt, *it)) return *it;
  }
  return std::nullopt;
}

bool is_caption(const commit::FlatList& nodes, const FlatNode& n) {
  return n.key == kCaptionKey && n.parent && nodes[*n.parent].key == kFrameKey;
}

std::vector<std::uint8_t> start_mask(const commit::FlatList& nodes, std::uint32_t modal) {
  std::vector<std::uint8_t> mask(nodes.size(), 0);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) mask[i] = i >= modal || is_caption(nodes, nodes[i]) ? 1 : 0;
  return mask;
}

// One pass of growth; the keys of allowed nodes are kept in `allowed_keys` so
// the owner test is a lookup instead of a scan of all nodes.
bool grow_once(const window_state::WindowState& rt, std::vector<std::uint8_t>& mask,
               std::unordered_set<std::string_view>& allowed_keys) {
  bool grew = false;
  for (std::uint32_t j = 0; j < rt.nodes.size(); ++j) {
    if (mask[j] != 0) continue;
    const FlatNode& n = rt.nodes[j];
    const bool by_parent = n.parent && mask[*n.parent] != 0;
    const std::optional<std::string>& owner = n.anchor_key();
    const bool by_owner = owner && allowed_keys.contains(*owner);
    if (!(by_parent || by_owner) || input::exit_mask::is_exiting(rt, j)) continue;
    mask[j] = 1;
    if (n.key) allowed_keys.insert(*n.key);
    grew = true;
  }
  return grew;
}

void grow_to_fixed_point(const window_state::WindowState& rt, std::vector<std::uint8_t>& mask) {
  std::unordered_set<std::string_view> allowed_keys;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (mask[i] != 0 && rt.nodes[i].key) allowed_keys.insert(*rt.nodes[i].key);
  }
  while (grow_once(rt, mask, allowed_keys)) {
  }
}

void note_focus_change(window_state::WindowState& rt) {
  window_state::FocusState& f = rt.key_state.focus;
  f.ime_cursor_area.reset();
  f.ime_reset = true;
  f.focused_link.reset();
  rt.pointer_focus = false;
}

void drop_composition(el::EditState& s) {
  if (!s.composition) return;
  el::wipe(s.composition->text);
  s.composition.reset();
}

// Calls `f` with each node of `rt.nodes`, or only with those `looked_at` lists.
template <typename F>
void each_node(const window_state::WindowState& rt, const std::optional<std::span<const std::uint32_t>>& looked_at,
               F&& f) {
  if (!looked_at) {
    for (const FlatNode& n : rt.nodes) f(n);
    return;
  }
  for (const std::uint32_t i : *looked_at) f(rt.nodes[i]);
}

bool sync_fields(window_state::WindowState& rt, const std::optional<std::string>& key,
                 const std::optional<std::span<const std::uint32_t>>& looked_at) {
  const el::HandlerStates states = rt.handler_states();
  bool changed = false;
  each_node(rt, looked_at, [&](const FlatNode& n) {
    if (n.edit) changed |= sync_edit_focus(*n.edit, states, key == n.key_path);
  });
  for (const auto& [path, field] : rt.input.retained_fields) changed |= sync_edit_focus(field, states, key == path);
  return changed;
}

// The focus moves to a text field: the first node with the key that is not
// hidden has an edit record, or the key names a field kept for an unbuilt row.
bool lands_on_field(const window_state::WindowState& rt, const std::string& key) {
  for (const FlatNode& n : rt.nodes) {
    if (n.key_path == key && !n.hidden) return static_cast<bool>(n.edit);
  }
  return rt.input.retained_fields.contains(key);
}

// A selection made elsewhere ends when the focus moves away from it with the
// keyboard or into a text field; a click on a plain control keeps it.
void selection_on_focus_move(window_state::WindowState& rt, const std::optional<std::string>& key, bool visible) {
  window_state::SelectionState& s = rt.selection.state;
  if (!key || key == rt.focused_key || !s.anchor_key || *s.anchor_key == *key) return;
  const input::HitView v = input::hit_view(rt);
  const selection::Doc d{v, s};
  const std::optional<selection::SelectionPoint> a = selection::anchor_point(d);
  if (!a || (s.focus && !selection::focus_point(d, a))) return;
  if (visible || lands_on_field(rt, *key)) s.clear();
}

// The element that loses focus hears the reset word through its raw-key
// handler; what the handler asks is applied at once and kept for the frame.
bool tell_focus_lost(window_state::WindowState& rt) {
  runtime::Tx tx;
  std::optional<bool> outcome;
  const bool handled = input::raw_key_handler(rt, input::ResetWord{}, tx, outcome);
  rt.services.input->effects_apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  return handled;
}

// The live playground learns whether the keyboard focus, given by the
// program rather than the input step, sits on one of its story slots.
void mark_playground_slot(window_state::WindowState& rt) {
  if (!rt.playground_live) return;
  const std::optional<std::uint32_t> node = rt.pointer_focus ? std::nullopt : focused_node(rt);
  const std::optional<std::string_view> own = node ? rt.nodes[*node].key : std::nullopt;
  const bool on_slot = own && own->starts_with(commit::playground::kSlotPrefix);
  bool& flag = rt.playground_live->record.focus_on_slot;
  if (flag == on_slot) return;
  flag = on_slot;
  rt.needs_commit = true;
}

// Elements whose hover look also follows the visible focus inside them look again.
bool refresh_focus_hover(window_state::WindowState& rt,
                         const std::optional<std::span<const std::uint32_t>>& looked_at) {
  bool any = false;
  each_node(rt, looked_at, [&](const FlatNode& n) { any = any || follows_focus_within(n); });
  return any && input::hover::update(rt, std::nullopt);
}

}  // namespace

void refresh_modal_mask(window_state::WindowState& rt) {
  const std::optional<std::uint32_t> modal = find_modal(rt);
  rt.key_state.focus.active_modal = modal;
  if (!modal) {
    rt.input.modal.reset();
    return;
  }
  std::vector<std::uint8_t> mask = start_mask(rt.nodes, *modal);
  grow_to_fixed_point(rt, mask);
  rt.input.modal = std::move(mask);
}

bool sync_edit_focus(const el::EditField& field, const el::HandlerStates& states, bool focused) {
  const el::EditBinding& binding = field.field_callbacks.binding;
  if (!binding) return false;
  el::EditState& s = binding(states);
  bool changed = false;
  s.mode = field.single_line != 0 ? el::LineMode::Single : el::LineMode::Multi;
  // The owner draws the field from this flag (its focus ring, say).
  if (s.focused != focused) {
    s.focused = focused;
    changed = true;
  }
  if (field.state.secure != 0 && s.secure == 0) {
    s.set_secure(true);
    changed = true;
  }
  if (field.reveal && (s.revealed != 0) != *field.reveal) {
    s.revealed = *field.reveal ? 1 : 0;
    changed = true;
  }
  if (!focused && s.composition) {
    drop_composition(s);
    changed = true;
  }
  return changed;
}

bool follows_focus_within(const commit::FlatNode& n) {
  return n.visual && n.visual->hover_style && n.visual->hover_style->focus_within;
}

bool set_focus(window_state::WindowState& rt, std::optional<std::string> key, bool visible,
               std::optional<std::span<const std::uint32_t>> looked_at) {
  rt.input.pointer.presses.set_keys(key);
  const bool change = key != rt.focused_key;
  if (change) note_focus_change(rt);
  selection_on_focus_move(rt, key, visible);
  bool changed = change && tell_focus_lost(rt);
  changed |= sync_fields(rt, key, looked_at);
  if (key) rt.key_state.focus.last_focused_key = *key;
  rt.focused_key = std::move(key);
  rt.key_state.focus.focus_visible = visible;
  rt.key_state.focus.programmatic_focus = false;
  mark_playground_slot(rt);
  changed |= refresh_focus_hover(rt, looked_at);
  return changed;
}

bool is_in_focused(const window_state::WindowState& rt, std::uint32_t node) {
  if (!rt.key_state.focus.focus_visible || !rt.focused_key) return false;
  for (std::optional<std::uint32_t> at = node; at; at = input::node_facts::node_at(rt.nodes, *at).parent) {
    const FlatNode& n = rt.nodes[*at];
    if (n.key_path == *rt.focused_key) return true;
    if (input::node_facts::interaction_of(n).focusable != 0) return false;
  }
  return false;
}

std::optional<std::uint32_t> focused_node(const window_state::WindowState& rt) {
  if (!rt.focused_key) return std::nullopt;
  return commit::index_of_path(rt.nodes, *rt.focused_key);
}

}  // namespace kelp::focus
