#pragma once
// The overlay that the headless tooling draws over recorded frames: a cap for
// each scripted key or chord and a ripple where the script presses. Only the
// element tree lives here; the tooling keeps the lists and places the overlay.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/el.h"

namespace kelp::el::overlay {

enum class CapTheme : std::uint8_t { Dark, Light };

// Where the caps sit; a byte past the last reads as the default, bottom-left.
enum class Placement : std::uint8_t { bottom_left, bottom, bottom_right, top_left, top, top_right };

struct RecentKey {
  std::uint64_t number = 0;
  std::string label;
};

struct RecentPress {
  std::uint64_t number = 0;
  float x = 0, y = 0;  // points
};

struct OverlayState {
  std::vector<RecentKey> keys;
  std::vector<RecentPress> presses;
  CapTheme theme = CapTheme::Dark;
  Placement placement = Placement::bottom_left;
};

El input_overlay(const OverlayState& state);
El keycap_bubble(std::uint64_t number, std::string label, CapTheme theme);
El click_ripple(std::uint64_t number, float x, float y);

}  // namespace kelp::el::overlay
