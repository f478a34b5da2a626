/*
 * Connects a frame's painting to the players of its surfaces. begin() sets the clock and wake
 * handle that the paint_video calls after it use, and clears the soonest next picture they gather.
 */
#include "kelp/video/paint_frames.h"

#include <bit>
#include <utility>

namespace kelp::video {

void PaintFrames::begin(FrameClock clock, std::shared_ptr<runtime::live::WakeHandle> wake) {
  clock_ = clock;
  wake_ = std::move(wake);
  next_in_.reset();
}

std::optional<paint::build::VideoFrames::Frame> PaintFrames::paint_video(draw::NativeSurface& surface) {
  const std::shared_ptr<Player> player = surface.current();
  if (!player) return std::nullopt;
  const PaintAnswer a = video::paint_video(*player, surface, clock_, wake_);
  // Keeps the minimum: videos due in 0.04 and 0.02 seconds leave 0.02.
  if (a.next_picture_in && (!next_in_ || *a.next_picture_in < *next_in_)) next_in_ = a.next_picture_in;
  return Frame{.generation = a.revision, .playing = a.keep_animating};
}

std::uint64_t PaintFrames::player_state(std::uint64_t hash, const draw::NativeSurface& surface) {
  return video::player_state(hash, surface);
}

std::uint64_t PaintFrames::identity(const draw::NativeSurface& surface) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&surface));
}

std::uint64_t player_state(std::uint64_t hash, const draw::NativeSurface& surface) {
  const std::shared_ptr<Player> player = surface.current();
  if (!player) return hash;
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(player.get())) + 16;
  // The exact bits of the time are hashed, so a move smaller than one picture counts too.
  const std::uint64_t position = std::bit_cast<std::uint64_t>(player->snapshot().time);
  return hash + std::rotl((std::rotl(address, 32) ^ position) * 0x9E3779B97F4A7C15ull, 31);
}

}  // namespace kelp::video
