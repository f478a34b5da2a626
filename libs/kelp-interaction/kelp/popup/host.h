#pragma once
// A window host's side of pop-up menus: offering each opened menu to the
// platform's pop-up service and applying its answer. The desktop has no such
// service here, so every offered menu is declined and answered as cancelled
// in the same step; the headless tooling answers menus from its script.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "kelp/window_state/popup_menu.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::popup {

struct Waiting {};
struct Picked {
  std::string id;
};
struct Cancelled {};
struct Taken {};

// Shared by the host and a platform menu on the UI thread.
struct PopupAnswer {
  std::variant<Waiting, Picked, Cancelled, Taken> answer;
  // The platform closed the menu for a press elsewhere in the window, to be replayed.
  bool replay_press = false;
  std::array<float, 2> press{};
};

// Shows an open menu; false when it did not (this platform never does).
using PopupService = std::function<bool(const window_state::OpenPopup&, std::shared_ptr<PopupAnswer>)>;

struct HostPopup {
  std::shared_ptr<PopupAnswer> pending;
  PopupService service;  // empty: declines every menu
  // Whether the front request waits for a later step (a runtime state that
  // holds element-anchored menus back); empty: never.
  std::function<bool(const window_state::WindowState&)> hold_anchored;
  // Replays a press at a point, unless a pointer release is deferred.
  std::function<void(window_state::WindowState&, float x, float y)> replay_press;

  // Opens and offers the queued menus: true when a menu is showing or a request was handled.
  bool step(window_state::WindowState& rt, bool has_window, bool shown);
  // Applies the platform's answer, when it has come: true when one was applied.
  bool answer(window_state::WindowState& rt);
  // The window went away: cancels what is open, up to 64 times, then drops the rest.
  void window_gone(window_state::WindowState& rt);
};

}  // namespace kelp::popup
