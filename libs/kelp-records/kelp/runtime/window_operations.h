#pragma once
// What a handler asks of its platform window: to be minimised, to toggle
// between maximised and restored, to enter or leave full screen. A
// transaction carries them as flags; the runtime ORs them into its own, and
// the window host carries them out at its next synchronisation and clears
// them. A close request is carried out there as a close from the platform.

#include <algorithm>
#include <cstdint>

namespace kelp::runtime {

// Closing the window as the user would, or closing it and ending the
// application; the stronger request wins.
enum class CloseRequest : std::uint8_t { none = 0, close = 1, exit = 2 };

struct WindowOperations {
  bool minimize = false;
  bool toggle_maximize = false;
  bool toggle_fullscreen = false;
  CloseRequest close = CloseRequest::none;

  bool any() const { return minimize || toggle_maximize || toggle_fullscreen || close != CloseRequest::none; }
  // ORs `later` in, flag by flag; of two close requests the stronger stays.
  void merge(const WindowOperations& later) {
    minimize |= later.minimize;
    toggle_maximize |= later.toggle_maximize;
    toggle_fullscreen |= later.toggle_fullscreen;
    close = std::max(close, later.close);
  }
  bool operator==(const WindowOperations&) const = default;
};

}  // namespace kelp::runtime
