#pragma once
// The playground's focus inside a runtime. The playground's view has a side
// column keyed "playground-side" (with a filter field keyed
// "playground-filter") and stages keyed "playground-stage-" and a number.
// The runtime tells the live playground which element has the focus and in
// which of those parts it sits, and lets keys reach the staged story even
// while the focus is on the playground's own chrome.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/playground/live.h"

namespace kelp::commit::playground {

using runtime::playground::FocusArea;
using runtime::playground::LivePlayground;

inline constexpr std::string_view kSideKey = "playground-side";
inline constexpr std::string_view kFilterKey = "playground-filter";
inline constexpr std::string_view kStagePrefix = "playground-stage-";
inline constexpr std::string_view kSlotPrefix = "playground-slot-";

// The playground window's column widths as laid out in a window `window_width`
// wide: the side column clamped first, then the story list.
std::pair<float, float> clamp_sidebar_width(float sidebar, float side, float window_width);

// The prefix followed by an optional "+" and decimal digits whose value fits
// in 32 bits without sign.
bool is_stage_item_key(std::string_view key);

// What the staging operations touch of the runtime.
struct FocusScope {
  LivePlayground* playground = nullptr;  // none: no playground attached
  std::optional<std::string>& focused_key;
  // The focus came from the input dispatcher rather than a focus request.
  bool pointer_focus = false;
  const commit::FlatList& nodes;
  bool& needs_commit;
};

// The area of the node: the side column wins over a stage that holds it.
FocusArea area_of(const commit::FlatList& nodes, std::uint32_t node);

// After the focus may have changed: publish the focused key and, for a
// focus given by a request, store the area it lies in (a change asks for a
// commit, so the playground can show its focus cues).
void playground_stage(const FocusScope& scope);

// Publishes the focused key and stores `area`; a change asks for a commit.
void publish_focus(const FocusScope& scope, FocusArea area);

// Dispatches one key so that it reaches the staged story: with the focus on
// the playground's chrome (outside every stage) the key runs with no focused
// element, and the chrome's focus comes back afterwards unless the dispatch
// moved it. `dispatch` is the ordinary key dispatch.
bool playground_key_dispatch(const FocusScope& scope, const std::function<bool()>& dispatch);

// Clears the focus with `clear_focus` (the focus operation with no key), then
// publishes area 0.
void playground_blur(const FocusScope& scope, const std::function<void()>& clear_focus);

// The key path of the first node keyed exactly "playground-filter".
std::optional<std::string> playground_filter_path(const commit::FlatList& nodes);

// A focus target of the side column: the node takes focus (or is a text
// input), `focusable` accepts it, and it lies inside "playground-side".
bool is_side_target(const commit::FlatList& nodes, std::uint32_t node,
                    const std::function<bool(std::uint32_t)>& focusable);
std::vector<std::string> playground_side_targets(const commit::FlatList& nodes,
                                                 const std::function<bool(std::uint32_t)>& focusable);

}  // namespace kelp::commit::playground
