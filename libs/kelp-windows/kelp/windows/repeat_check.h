#pragma once
// Skipping a frame that would repeat the last presented one exactly: the host
// keeps a record of the last frame of a quiet runtime and compares the next
// frame with it before drawing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/windows/any_host.h"

namespace kelp::windows::pacing {

// What makes a runtime not quiet: any of these.
struct Activity {
  bool queued_input = false;
  bool queued_requests = false;  // dialogs, menus, commits, effects
  bool frame_in_progress = false;
  bool live_values_changed = false;  // only for a window that shows live values
  bool quiet() const { return !queued_input && !queued_requests && !frame_in_progress && !live_values_changed; }
};

struct SurfaceShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t format = 0;
  std::uint32_t format_params = 0;
  std::uint32_t alpha_mode = 0;
  bool operator==(const SurfaceShape&) const = default;
};

// The frame about to be drawn (or just drawn), as the runtime and the surface describe it.
struct FrameFacts {
  Activity activity;
  std::optional<Instant> timer_deadline;
  bool frame_items_want_frame = false;
  std::size_t instance_count = 0;
  std::span<const std::byte> instances;  // the display list's instance bytes
  SurfaceShape surface;
  float scale = 1.0f;
  std::array<bool, 2> display_flags{};
  std::array<float, 4> root{};
};

struct RetainedFrame {
  std::vector<std::byte> instances;
  std::size_t instance_count = 0;
  SurfaceShape surface;
  float scale = 1.0f;
  std::array<bool, 2> display_flags{};
  std::array<float, 4> root{};
  bool marked = false;  // keeps no display list and never matches
};

// Keeps the record of the frame just drawn when it may be repeated; answers
// whether the host may skip the next frame of a quiet runtime.
bool retain_frame(std::optional<RetainedFrame>& record, const FrameFacts& frame, bool no_retain, Instant now,
                  bool presented, bool mark);

// True when the frame would repeat the retained one exactly.
bool is_repeat(const std::optional<RetainedFrame>& record, const FrameFacts& frame, bool forced, Instant now);

}  // namespace kelp::windows::pacing
