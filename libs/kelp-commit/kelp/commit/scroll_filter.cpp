/*
 * Removes pending scroll requests in two stages: collect the held targets whose rows have finished
 * folding, then drop the requests that name one of them in a pinned container. A missing follower,
 * fold factor, path or state leaves the request in place.
 */
#include "kelp/commit/scroll_filter.h"

#include <cstddef>

namespace kelp::commit::fold_hold {

// With a fold of 0.75, 20 shown and a target of 18, the product is 0.25 x 2 = 0.5, not yet folded;
// at 19 shown it is 0.25 and counts.
bool folded(float fold_factor, float shown_extent, float target_extent) {
  const float product = (1.0f - fold_factor) * (shown_extent - target_extent);
  return product < 0.5f;
}

// The views point into the strings of `held`, which must outlive the result unchanged.
std::vector<std::string_view> finished_targets(const HeldTargets& held, const Followers& followers) {
  std::vector<std::string_view> out;
  if (followers.empty()) return out;
  for (const auto& [row, key] : held) {
    const auto f = followers.find(row);
    if (f == followers.end() || !f->second.fold_factor) continue;
    if (folded(*f->second.fold_factor, f->second.value, f->second.target)) out.push_back(key);
  }
  return out;
}

bool drops_request(const std::vector<std::string_view>& finished, const PathMap& paths, const ScrollStates& states,
                   const ScrollRequest& request) {
  bool held = false;
  for (std::string_view k : finished) held = held || k == request.target;
  if (!held) return false;
  const auto id = paths.find(request.container);
  if (id == paths.end()) return false;
  const auto state = states.find(id->second);
  if (state == states.end()) return false;
  return state->second.pinned;
}

void filter_requests(std::vector<ScrollRequest>& pending, const HeldTargets& held, const Followers& followers,
                     const PathMap& paths, const ScrollStates& states) {
  const std::vector<std::string_view> finished = finished_targets(held, followers);
  if (finished.empty()) return;
  std::vector<std::size_t> drop;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (drops_request(finished, paths, states, pending[i])) drop.push_back(i);
  }
  // Erasing from the highest index down keeps the smaller indices in `drop` valid.
  for (std::size_t k = drop.size(); k-- > 0;) pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(drop[k]));
}

}  // namespace kelp::commit::fold_hold
