#pragma once
// A window whose height follows its content: at every apply the root's height,
// raised to whole device pixels, is compared with the height the window has or
// was last asked to take, and a differing one is posted as a resize request.

#include <cstdint>
#include <optional>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::apply {

struct ResizeSpring {
  float duration = 0.3f;  // seconds
  float bounce = 0.0f;
  bool operator==(const ResizeSpring&) const = default;
};

struct ResizeRequest {
  float width = 0;
  float height = 0;
  std::optional<ResizeSpring> spring;
  bool animate = false;
  std::uint8_t carried = 0;  // kept from the request this one replaces
  bool operator==(const ResizeRequest&) const = default;
};

// The window's side of the fit, kept between commits.
struct WindowFit {
  bool fit_to_content = false;
  bool fit_animation = false;
  std::optional<float> pending_height;  // cleared by the host-resize check
  std::optional<ResizeRequest> request;  // one slot, consumed by the frame's effects step
  bool follow = false;                   // raised here, taken by the frame driver
};

struct FitInputs {
  float root_height = 0;
  float scale = 1;
  float window_width = 0;
  float window_height = 0;
  bool first_apply = false;
  bool tx_instant = false;
  bool tx_no_layout_motion = false;
  std::optional<ResizeSpring> tx_spring;
  bool reduced_motion = false;
  bool pointer_held = false;
};

// The root height raised to whole device pixels (0.001 pixel tolerance), at least 1.
float fit_height(float root_height, float scale);

// Posts a resize when the target differs from the current one; true when posted.
bool fit_window(WindowFit& fit, const FitInputs& in);

// The step of the apply: nothing for an empty list or a window that does not fit.
bool fit_to_content(WindowFit& fit, const FlatList& nodes, FitInputs in);

}  // namespace kelp::commit::apply
