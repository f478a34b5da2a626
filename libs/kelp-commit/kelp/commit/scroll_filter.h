#pragma once
// Dropping scroll requests whose target a shrinking row holds: once the row's follower
// has folded to within half a point of its target extent, every pending request whose
// inner key path is that row's held target and whose viewport follows its end is
// removed, the others keeping their order. It runs at the start of applying the
// pending requests, when rows are held and requests are pending.

#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelp/commit/flatten.h"
#include "kelp/commit/view_cx.h"
#include "kelp/runtime/motion/follow_step.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::commit::fold_hold {

using runtime::scroll::ScrollFollower;
using runtime::scroll_requests::ScrollRequest;
using HeldTargets = std::unordered_map<NodeId, std::string>;
using Followers = std::unordered_map<NodeId, ScrollFollower>;

// Whether a follower has folded far enough: (1 - fold) x (shown - target) < 0.5 in f32;
// a NaN product is not finished.
bool folded(float fold_factor, float shown_extent, float target_extent);

// The held targets whose row's follower has folded, in the held-target map's order.
std::vector<std::string_view> finished_targets(const HeldTargets& held, const Followers& followers);

// Whether one request goes: its inner key path is a finished target and its viewport,
// found by key path, has a scroll state that follows its end.
bool drops_request(const std::vector<std::string_view>& finished, const PathMap& paths, const ScrollStates& states,
                   const ScrollRequest& request);

// The whole step over the pending request list.
void filter_requests(std::vector<ScrollRequest>& pending, const HeldTargets& held, const Followers& followers,
                     const PathMap& paths, const ScrollStates& states);

}  // namespace kelp::commit::fold_hold
