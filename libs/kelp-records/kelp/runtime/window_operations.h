#pragma once
// What a handler asks of its platform window: to be minimised, to toggle
// between maximised and restored, to enter or leave full screen. A
// transaction carries them as flags; the runtime ORs them into its own, and
// the window host carries them out at its next synchronisation and clears
// them.

namespace kelp::runtime {

struct WindowOperations {
  bool minimize = false;
  bool toggle_maximize = false;
  bool toggle_fullscreen = false;

  bool any() const { return minimize || toggle_maximize || toggle_fullscreen; }
  // ORs `later` in, flag by flag.
  void merge(const WindowOperations& later) {
    minimize |= later.minimize;
    toggle_maximize |= later.toggle_maximize;
    toggle_fullscreen |= later.toggle_fullscreen;
  }
  bool operator==(const WindowOperations&) const = default;
};

}  // namespace kelp::runtime
