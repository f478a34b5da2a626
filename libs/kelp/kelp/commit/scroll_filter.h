#pragma once
// Dropping scroll requests whose target a shrinking row holds: once the row's follower
// has folded to within half a point of its target extent, every pending request whose
// inner key path is that row's held target and whose viewport follows its end is
// removed, the others keeping their order.
//
// The steps are written over the runtime's records by the members they read: a
// request's `viewport_key` (string) and `inner_key` (optional string); a follower's
// `fold_factor` (optional f32), `shown_extent` and `target_extent`; a scroll state's
// `follows_end`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::commit::fold_hold {

// Whether a follower has folded far enough: (1 - fold) x (shown - target) < 0.5 in f32;
// a NaN product is not finished.
inline bool folded(float fold_factor, float shown_extent, float target_extent) {
  const float product = (1.0f - fold_factor) * (shown_extent - target_extent);
  return product < 0.5f;
}

// The held targets whose row's follower has folded, in the held-target map's order.
template <class HeldMap, class FollowerMap>
std::vector<std::string_view> finished_targets(const HeldMap& held, const FollowerMap& followers) {
  std::vector<std::string_view> out;
  if (followers.empty()) return out;
  for (const auto& [row, key] : held) {
    const auto f = followers.find(row);
    if (f == followers.end() || !f->second.fold_factor) continue;
    if (folded(*f->second.fold_factor, f->second.shown_extent, f->second.target_extent)) out.push_back(key);
  }
  return out;
}

// Whether one request goes: its inner key path is a finished target and its viewport,
// found by key path, has a scroll state that follows its end.
template <class PathMap, class StateMap, class Request>
bool drops_request(const std::vector<std::string_view>& finished, const PathMap& paths, const StateMap& states,
                   const Request& request) {
  if (!request.inner_key) return false;
  const std::string_view inner = *request.inner_key;
  bool held = false;
  for (std::string_view k : finished) held = held || k == inner;
  if (!held) return false;
  const auto id = paths.find(request.viewport_key);
  if (id == paths.end()) return false;
  const auto state = states.find(id->second);
  if (state == states.end()) return false;
  return state->second.follows_end != 0;
}

// The whole step over the pending request list.
template <class HeldMap, class FollowerMap, class PathMap, class StateMap, class Request>
void filter_requests(std::vector<Request>& pending, const HeldMap& held, const FollowerMap& followers,
                     const PathMap& paths, const StateMap& states) {
  const std::vector<std::string_view> finished = finished_targets(held, followers);
  if (finished.empty()) return;
  std::vector<std::size_t> drop;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (drops_request(finished, paths, states, pending[i])) drop.push_back(i);
  }
  for (std::size_t k = drop.size(); k-- > 0;) pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(drop[k]));
}

}  // namespace kelp::commit::fold_hold
