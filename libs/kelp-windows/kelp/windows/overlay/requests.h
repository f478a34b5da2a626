#pragma once
// What the application asks of an overlay through its handle. Requests gather
// in the overlay's status between wakes; the overlay host takes them whole on
// the UI thread. Every field has an "unchanged" value, which the record holds
// again after each take.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kelp/el/states.h"
#include "kelp/windows/app/app_message.h"
#include "kelp/windows/overlay/input_mode.h"
#include "kelp/windows/overlay/placement.h"

namespace kelp::windows::overlay {

enum class Visibility : std::uint8_t { Hide = 0, Show = 1, Unchanged = 2 };

struct OverlayRequests {
  // The overlay's inbox: messages run in posting order with the overlay's
  // application state and a transaction of their own.
  std::vector<AppMessage> messages;
  // The application asked for a frame.
  bool redraw = false;
  bool commit = false;
  Visibility visibility = Visibility::Unchanged;
  std::optional<InputMode> input;
  std::optional<bool> observe_pointer;
  std::optional<bool> allow_xwayland;
  std::optional<DisplayChoice> display;
  std::optional<PositionMode> position_mode;
  std::optional<float> inset_1;
  std::optional<std::pair<HEdge, float>> horizontal_edge;
  std::optional<VEdge> vertical_edge;
  std::optional<Size> size;
  bool follow_pointer = false;
  bool focus_keyboard = false;
};

}  // namespace kelp::windows::overlay
