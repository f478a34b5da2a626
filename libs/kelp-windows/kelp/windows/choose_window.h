#pragma once
// The choice of one window among several for an event that names none (the
// application activated again): each slot reports its status, and the first
// rule that picks a live window decides.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kelp::windows {

struct WindowStatus {
  std::optional<std::uint64_t> stamp;  // a larger one ranks higher
  bool live = false;  // a slot without a live window takes no part
  bool veto = false;
  bool preferred = false;
  bool fallback = false;
};

// Nothing when a live window vetoes; else the first live preferred one; else
// the live one with the largest stamp (the later of equal ones); else the
// first live fallback; else nothing.
std::optional<std::size_t> choose_window(std::span<const WindowStatus> statuses);

}  // namespace kelp::windows
