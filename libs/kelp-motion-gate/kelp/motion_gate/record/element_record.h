#pragma once
// One element of one frame as the motion recording takes it, in the frame's element
// order (parents before their children).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate {

struct ElementRecord {
  std::string key_path;
  std::optional<std::uint32_t> parent;  // index into the same list
  Box rect;
  Box vis;
  std::array<float, 2> offset{};
  float opacity = 1;
  float scale = 1;
  std::optional<double> loop_phase;
  bool exiting = false;
  bool in_scroll = false;
  bool following = false;
  bool animating = false;
  bool skip = false;
  std::string_view role = "group";
  std::optional<std::string> text;
  bool focusable = false;
  float fill_alpha = 0;
};

// The element part of a frame: counts the frame, then samples every element into its track.
void record_elements(MotionRecording& rec, std::span<const ElementRecord> elements,
                     const paint_probe::Samples* probe);

}  // namespace kelp::motion_gate
