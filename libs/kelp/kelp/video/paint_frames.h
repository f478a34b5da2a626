#pragma once
// The video frames a runtime's paint takes from the players of its surfaces:
// each painted video element steps its player to the frame's clock (virtual
// seconds in runs at virtual time, else the paint instant) and registers the
// runtime's wake handle with it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelp/paint/build/surfaces.h"
#include "kelp/runtime/live/wake_handle.h"
#include "kelp/video/player.h"

namespace kelp::video {

class PaintFrames final : public paint::build::VideoFrames {
 public:
  // The clock and wake handle of the frame about to be painted.
  void begin(FrameClock clock, std::shared_ptr<runtime::live::WakeHandle> wake);
  std::optional<Frame> paint_video(draw::NativeSurface& surface) override;
  std::uint64_t player_state(std::uint64_t hash, const draw::NativeSurface& surface) override;
  std::uint64_t identity(const draw::NativeSurface& surface) override;
  // The soonest next picture of the videos painted since `begin`, in seconds.
  std::optional<double> next_picture_in() const { return next_in_; }

 private:
  FrameClock clock_ = 0.0;
  std::optional<double> next_in_;
  std::shared_ptr<runtime::live::WakeHandle> wake_;
};

// Folds the position of the surface's player into `hash` (unchanged without a player):
// a video that is not painted still changes the frame's signature as it moves.
std::uint64_t player_state(std::uint64_t hash, const draw::NativeSurface& surface);

}  // namespace kelp::video
