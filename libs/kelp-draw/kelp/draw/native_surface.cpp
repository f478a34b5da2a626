/*
 * Checks incoming video frames, makes the accepted one current for the renderer, and counts the
 * timing notes that come back. Calls that notify someone share one pattern: change the fields and
 * copy the observer under the lock, release it, then call the copy. An observer can therefore call
 * back into the same surface without deadlocking on the non-recursive mutex.
 */
#include "kelp/draw/native_surface.h"

#include <utility>

namespace kelp::draw {
namespace {

constexpr std::uint32_t largest_side = 16384;

struct PlaneLengths {
  std::uint64_t plane0 = 0;
  std::uint64_t plane1 = 0;
};

// Tests size before evenness, so a 0 by 0 NV12 frame is reported as a bad size. The lengths are
// exact and leave no room for row padding.
std::expected<PlaneLengths, std::string> expected_lengths(const VideoFrame& f) {
  if (f.width < 1 || f.width > largest_side || f.height < 1 || f.height > largest_side) {
    return std::unexpected("video size must be 1..16384");
  }
  // Widened before multiplying, so the product is formed in 64 bits.
  const std::uint64_t pixels = static_cast<std::uint64_t>(f.width) * f.height;
  if (f.format == FrameFormat::Bgra) return PlaneLengths{pixels * 4, 0};
  if (f.width % 2 != 0 || f.height % 2 != 0) return std::unexpected("NV12 requires even dimensions");
  // Chroma is halved in both directions with two bytes per sample, hence half the luma length: a 4
  // by 2 frame needs 8 and 4 bytes.
  return PlaneLengths{pixels, pixels / 2};
}

}  // namespace

std::expected<void, std::string> NativeSurface::push_frame(VideoFrame frame, std::uint64_t id) {
  const auto lengths = expected_lengths(frame);
  if (!lengths) return std::unexpected(lengths.error());
  if (frame.plane0.size() != lengths->plane0 || frame.plane1.size() != lengths->plane1) {
    return std::unexpected("video plane length does not match dimensions");
  }
  // Whatever id and orientation the producer filled in are overwritten here.
  frame.id = id;
  frame.orientation = {1, 0, 0, 1};
  // The frame is const from here on, so a renderer still holding it can read it without the lock
  // while newer frames arrive.
  auto accepted = std::make_shared<const VideoFrame>(std::move(frame));
  FrameObserver observer;
  {
    const std::lock_guard lock(mutex_);
    std::swap(frame_, accepted);
    observer = frame_observer_;
  }
  accepted.reset();  // the previous frame, released outside the lock
  // The copied pointer keeps the function alive if it is replaced during the call. Both the
  // pointer and the function inside it may be empty.
  if (observer && *observer) (*observer)();
  return {};
}

// Returns the player, not the frame; the shared pointer keeps it alive if another is set
// meanwhile.
std::shared_ptr<video::Player> NativeSurface::current() const {
  const std::lock_guard lock(mutex_);
  return player_;
}

void NativeSurface::note_timing(const SurfaceTiming& timing) {
  TimingObserver observer;
  {
    const std::lock_guard lock(mutex_);
    if (timing.completed) {
      ++completed_;
    } else {
      ++submitted_;
    }
    // Compares submission times, so a late completion of an older frame does not displace a newer
    // note. The negated form lets an equal time replace the stored one, as when a frame's
    // completion follows its submission.
    if (!latest_ || !(latest_->submitted > timing.submitted)) latest_ = timing;
    observer = timing_observer_;
  }
  if (observer && *observer) (*observer)(timing);
}

// Frame and mirroring are read under one lock, so they belong to the same moment.
NativeSurface::Shown NativeSurface::shown() const {
  const std::lock_guard lock(mutex_);
  return {frame_, mirrored_};
}

// Passing nullopt clears the text; accepting a new frame does not.
void NativeSurface::set_error(std::optional<std::string> error) {
  const std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

void NativeSurface::set_player(std::shared_ptr<video::Player> player) {
  const std::lock_guard lock(mutex_);
  player_ = std::move(player);
}

void NativeSurface::set_mirrored(bool mirrored) {
  const std::lock_guard lock(mutex_);
  mirrored_ = mirrored;
}

// A push that has already copied the old observer may still call it after this returns.
void NativeSurface::set_frame_observer(FrameObserver observer) {
  const std::lock_guard lock(mutex_);
  frame_observer_ = std::move(observer);
}

void NativeSurface::set_timing_observer(TimingObserver observer) {
  const std::lock_guard lock(mutex_);
  timing_observer_ = std::move(observer);
}

std::optional<std::string> NativeSurface::error() const {
  const std::lock_guard lock(mutex_);
  return error_;
}

std::optional<SurfaceTiming> NativeSurface::latest_timing() const {
  const std::lock_guard lock(mutex_);
  return latest_;
}

// This and the completed count lock separately, so two reads may straddle a note.
std::uint64_t NativeSurface::submitted_count() const {
  const std::lock_guard lock(mutex_);
  return submitted_;
}

std::uint64_t NativeSurface::completed_count() const {
  const std::lock_guard lock(mutex_);
  return completed_;
}

}  // namespace kelp::draw
