#pragma once
// Which keys the playground keeps for itself: list navigation, variant
// digits, trigger letters and focus moves between the story list, the story
// and the controls column.

#include <optional>
#include <vector>

#include "kelp/el/key.h"
#include "kelp/playground/story.h"
#include "kelp/runtime/playground/key_outcome.h"
#include "kelp/runtime/playground/live.h"

namespace kelp::playground {

class LiveSession;

namespace live {

// The selected story's triggers, the 'r' one first ("Replay" when it has none).
std::vector<TriggerItem> side_triggers(const LiveSession& s);
// 'r' restages, another trigger key fires it; none when no trigger has the key.
std::optional<runtime::PlaygroundRequest> trigger_for_key(const LiveSession& s, char32_t key);
runtime::playground::KeyOutcome key_action(const LiveSession& s, const el::KeyEvent& event,
                                           runtime::playground::FocusArea zone);

}  // namespace live
}  // namespace kelp::playground
