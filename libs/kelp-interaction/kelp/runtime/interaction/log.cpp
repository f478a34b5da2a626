/*
 * Keeps trace lines in a vector that `push` trims from the front before appending and `take` swaps
 * for an empty one.
 */
#include "kelp/runtime/interaction/log.h"

#include <utility>

namespace kelp::runtime::interaction {

void InteractionLog::push(std::string line) {
  if (lines_.size() >= kMaxLines) {
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(kDropped));
  }
  lines_.push_back(std::move(line));
}

std::vector<std::string> InteractionLog::take() { return std::exchange(lines_, {}); }

}  // namespace kelp::runtime::interaction
