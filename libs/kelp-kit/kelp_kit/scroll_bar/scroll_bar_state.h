#pragma once
// What one scroll bar keeps between frames: the live cells its elements are
// bound to, the viewport's last report and the bar's visibility. Shared by the
// view and every closure the view registers, and found again by window and
// viewport key in a per-thread registry.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "kelp/runtime/live/live_lanes.h"
#include "kelp_kit/scroll_bar/scroll_bar_style.h"

namespace kelp_kit {

using LiveLanes = kelp::runtime::live::Live<Lanes>;

enum class ScrollPhase : std::uint8_t { New = 0, Inactive = 1, Always = 2, AutoHiding = 3 };

inline constexpr double kNoDeadline = -1;
inline constexpr double kHeldVisible = std::numeric_limits<double>::infinity();

struct ScrollBarState {
  std::shared_ptr<LiveLanes> track = std::make_shared<LiveLanes>();
  std::shared_ptr<LiveLanes> slot = std::make_shared<LiveLanes>();
  std::shared_ptr<LiveLanes> thumb = std::make_shared<LiveLanes>();
  std::shared_ptr<LiveLanes> color = std::make_shared<LiveLanes>();
  std::shared_ptr<LiveLanes> opacity = std::make_shared<LiveLanes>(Lanes{1, 0, 0, 0});
  ScrollMetrics metrics{};
  double fade_deadline = kNoDeadline;
  double animation_end = kNoDeadline;
  std::optional<ScrollBarStyle> style;
  double last_activity = 0;
  ScrollPhase phase = ScrollPhase::New;
  bool pressed = false;
  bool in_zone = false;
  bool over_track = false;
  int page_direction = 0;

  // The stored style; before the first view, the dark base theme's.
  const ScrollBarStyle& style_or_fallback() const;
  BarGeometry geometry() const { return bar_geometry(style_or_fallback(), metrics); }
  // Wide and in the hover colour while the pointer is over the track or a drag runs.
  bool wide() const { return over_track || pressed; }
};

// The state of (window, viewport key), created on first use. A registry of
// 256 or more entries that lacks the key is emptied first.
std::shared_ptr<ScrollBarState> scroll_bar_state(std::uint64_t window, std::string_view viewport_key);
std::size_t scroll_bar_registry_size();

// The three forms of a live write: moving with the binding's transition,
// jumping, and showing `first` now and `second` after `delay` seconds.
void live_set(LiveLanes& cell, const Lanes& value);
void live_set_at_once(LiveLanes& cell, const Lanes& value);
void live_pulse(LiveLanes& cell, const Lanes& first, const Lanes& second, double delay);

}  // namespace kelp_kit
