/*
 * Makes one pass over the slots for each rule, highest first, and returns an index into the span.
 */
#include "kelp/windows/choose_window.h"

namespace kelp::windows {

std::optional<std::size_t> choose_window(std::span<const WindowStatus> statuses) {
  for (const WindowStatus& s : statuses)
    if (s.live && s.veto) return std::nullopt;
  for (std::size_t i = 0; i < statuses.size(); ++i)
    if (statuses[i].live && statuses[i].preferred) return i;
  std::optional<std::size_t> newest;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    const WindowStatus& s = statuses[i];
    // Equal stamps move the choice on: with 5, 9, 9 it goes from 0 to 1 to 2.
    if (s.live && s.stamp && (!newest || *s.stamp >= *statuses[*newest].stamp)) newest = i;
  }
  if (newest) return newest;
  for (std::size_t i = 0; i < statuses.size(); ++i)
    if (statuses[i].live && statuses[i].fallback) return i;
  return std::nullopt;
}

}  // namespace kelp::windows
