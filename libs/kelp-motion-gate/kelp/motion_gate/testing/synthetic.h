#pragma once
// Recordings written by hand for the checks' tests: tracks of samples placed frame by frame.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::testing {

class Synthetic {
 public:
  explicit Synthetic(std::uint64_t frames, double fps = 60, std::array<float, 2> viewport = {800, 800});

  std::size_t track(std::string key, std::optional<std::size_t> parent = std::nullopt);
  // A shown sample whose visible rect is its rect.
  TrackSample& put(std::size_t track, std::uint64_t frame, Box rect, float opacity = 1);
  // The same rect at frames [from, to).
  void still(std::size_t track, std::uint64_t from, std::uint64_t to, Box rect, float opacity = 1);
  // Frames from `from` on with one value of `edge` each (the rest of the rect from `base`).
  void along(std::size_t track, std::uint64_t from, std::size_t edge, const std::vector<float>& values, Box base);
  // Frames from `from` on with one opacity each.
  void fade(std::size_t track, std::uint64_t from, const std::vector<float>& opacities, Box rect);
  // The painted state of the track's sample at `frame` (which must exist).
  void paint(std::size_t track, std::uint64_t frame, const paint_probe::PaintSample& painted);
  void text(std::size_t track, std::uint64_t frame, std::string text);
  void kick(std::uint64_t frame, std::string label = "script");

  MotionRecording& rec() { return rec_; }

 private:
  MotionRecording rec_;
};

}  // namespace kelp::motion_gate::testing
