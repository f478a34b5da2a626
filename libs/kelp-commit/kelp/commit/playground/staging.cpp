/*
 * Sorts nodes into focus areas by walking up the parent links and testing the own keys on the way,
 * and keeps the live playground's published key and area in step with the runtime's focus.
 * `FocusScope` refers to the caller's focused key and commit flag, so changes made here reach the
 * runtime at once. A key dispatch swaps the area, and if need be the focus, for its duration;
 * other area changes ask for a commit.
 */
#include "kelp/commit/playground/staging.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/el/control.h"

namespace kelp::commit::playground {
namespace {

constexpr const char* kBadParent = "flat node parent outside the node list";

bool all_digits(std::string_view s) {
  // Without this, a bare "+" after the stage prefix would pass as a number.
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<std::uint32_t> parent_of(const commit::FlatList& nodes, std::uint32_t i) {
  const std::optional<std::uint32_t> p = nodes[i].parent;
  // An index past the end stops the program before the walk reads through it; a root has no parent
  // and ends the walk.
  if (p && *p >= nodes.size()) base::fatal(kBadParent);
  return p;
}

// Whether the node or one of its ancestors has an own key that `matches`.
template <class Pred>
bool inside(const commit::FlatList& nodes, std::uint32_t node, Pred matches) {
  if (node >= nodes.size()) base::fatal(kBadParent);
  for (std::optional<std::uint32_t> at = node; at; at = parent_of(nodes, *at)) {
    if (nodes[*at].key && matches(*nodes[*at].key)) return true;
  }
  return false;
}

bool inside_stage(const commit::FlatList& nodes, std::uint32_t node) {
  return inside(nodes, node, [](std::string_view key) { return is_stage_item_key(key); });
}

void store_area(const FocusScope& scope, FocusArea area) {
  if (scope.playground->focus_area == area) return;
  scope.playground->focus_area = area;
  scope.needs_commit = true;
}

float clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

}  // namespace

std::pair<float, float> clamp_sidebar_width(float sidebar, float side, float window_width) {
  // 352: the narrowest story list and stage with the two dividers; 202: a stage and both dividers.
  const float right = clamp(side, 180, clamp(window_width - 352, 180, 560));
  // The story list gets what the clamped side column leaves. In a window 1000 wide with `side` 300
  // and `sidebar` 600, the limit is 1000 - 300 - 202 = 498, so the result is {498, 300}. At 400
  // wide the minimums win: {150, 180}, whatever was asked.
  const float left = clamp(sidebar, 150, clamp(window_width - right - 202, 150, 520));
  return {left, right};
}

bool is_stage_item_key(std::string_view key) {
  if (key.size() <= kStagePrefix.size() || !key.starts_with(kStagePrefix)) return false;
  std::string_view rest = key.substr(kStagePrefix.size());
  // The size test above guarantees at least one character here, so `front()` is valid.
  if (rest.front() == '+') rest.remove_prefix(1);
  if (!all_digits(rest)) return false;
  std::uint64_t value = 0;
  for (const char c : rest) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so `value` is at most UINT32_MAX before the next multiplication and
    // cannot wrap in 64 bits, however long the key.
    if (value > UINT32_MAX) return false;
  }
  return true;
}

FocusArea area_of(const commit::FlatList& nodes, std::uint32_t node) {
  if (inside(nodes, node, [](std::string_view key) { return key == kSideKey; })) return FocusArea::Side;
  if (inside_stage(nodes, node)) return FocusArea::Stage;
  return FocusArea::Elsewhere;
}

void playground_stage(const FocusScope& scope) {
  if (scope.playground == nullptr) return;
  // Publishing comes before the early return, so a cleared focus or one from the pointer is still
  // published while the stored area stays.
  const bool changed = scope.playground->set_key_if_changed(scope.focused_key);
  if (!scope.focused_key || scope.pointer_focus || !changed) return;
  const std::optional<std::uint32_t> node = commit::index_of_path(scope.nodes, *scope.focused_key);
  if (!node) return;
  store_area(scope, area_of(scope.nodes, *node));
}

void publish_focus(const FocusScope& scope, FocusArea area) {
  if (scope.playground == nullptr) return;
  scope.playground->set_key_if_changed(scope.focused_key);
  store_area(scope, area);
}

bool playground_key_dispatch(const FocusScope& scope, const std::function<bool()>& dispatch) {
  LivePlayground* pg = scope.playground;
  if (pg == nullptr || !pg->live || !pg->stage_keyboard) return dispatch();
  const FocusArea remembered = pg->focus_area;

  std::optional<std::string> lifted;
  if (scope.focused_key && !scope.nodes.empty()) {
    const std::optional<std::uint32_t> node = commit::index_of_path(scope.nodes, *scope.focused_key);
    // Only a focus whose node is found outside every stage is lifted; a path that no node carries
    // stays focused during the dispatch.
    if (node && !inside_stage(scope.nodes, *node)) lifted = std::exchange(scope.focused_key, std::nullopt);
  }

  pg->dispatching = true;
  pg->focus_area = FocusArea::Stage;
  const bool result = dispatch();
  pg->dispatching = false;
  // The earlier area returns even when the dispatch moved the focus or stored another area.
  pg->focus_area = remembered;

  if (!lifted || scope.focused_key) return result;  // nothing lifted, or the dispatch moved the focus
  if (pg->held_back_key != lifted) pg->held_back_key = lifted;
  // Both uses of `lifted` must come before the move below empties it.
  pg->set_key_if_changed(lifted);
  scope.focused_key = std::move(lifted);
  return result;
}

void playground_blur(const FocusScope& scope, const std::function<void()>& clear_focus) {
  // The focus is cleared first because `publish_focus` reads the focused key from the scope.
  clear_focus();
  publish_focus(scope, FocusArea::Elsewhere);
}

std::optional<std::string> playground_filter_path(const commit::FlatList& nodes) {
  for (const commit::FlatNode& n : nodes) {
    if (n.key && *n.key == kFilterKey) return n.key_path;
  }
  return std::nullopt;
}

bool is_side_target(const commit::FlatList& nodes, std::uint32_t node,
                    const std::function<bool(std::uint32_t)>& focusable) {
  if (node >= nodes.size()) base::fatal("flat node index outside the node list");
  const commit::FlatNode& n = nodes[node];
  // An edit field counts even when its interaction record is absent or not focusable.
  const bool takes_focus = (n.interaction && n.interaction->focusable != 0) || static_cast<bool>(n.edit);
  return takes_focus && focusable(node) &&
         inside(nodes, node, [](std::string_view key) { return key == kSideKey; });
}

std::vector<std::string> playground_side_targets(const commit::FlatList& nodes,
                                                 const std::function<bool(std::uint32_t)>& focusable) {
  std::vector<std::string> targets;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (is_side_target(nodes, i, focusable)) targets.push_back(nodes[i].key_path);
  }
  return targets;
}

}  // namespace kelp::commit::playground
