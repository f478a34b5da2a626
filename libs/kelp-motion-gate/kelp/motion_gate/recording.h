#pragma once
// What the motion gate knows of a headless run: per element a track of one sample per frame
// in which it existed, per frame a few flags of the runtime and a coarse picture of the
// window, and the run's constants. The headless run fills it; the checks only read it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp/motion_gate/record/frame_raster.h"
#include "kelp/paint_probe/probe.h"

namespace kelp::motion_gate {

// Bits of `TrackSample::flags`.
namespace sample_flag {
inline constexpr std::uint8_t exiting = 1, in_scroll = 2, following = 4, animating = 8, skip = 16, text_role = 32,
                              shown = 128;
}

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float operator[](std::size_t e) const { return e == 0 ? x : e == 1 ? y : e == 2 ? w : h; }
  bool operator==(const Box&) const = default;
};

struct TrackSample {
  std::uint64_t frame = 0;
  Box rect;  // laid-out rectangle, window points
  Box vis;   // the part of it that its ancestors' clips let show
  std::array<float, 2> offset{};  // scroll positions of scrolling ancestors less travel offsets
  float opacity = 1;
  float scale = 1;
  float loop_phase = 0;  // NaN when the element runs no loop
  std::uint8_t flags = 0;
};

using PaintedSample = std::optional<paint_probe::PaintSample>;

struct ElementTrack {
  std::optional<std::size_t> parent;
  std::string key;
  std::vector<TrackSample> samples;  // at most one per frame, in frame order
  std::vector<std::pair<std::uint64_t, std::string>> texts;
  std::vector<std::pair<std::uint64_t, std::string>> shown_texts;
  std::vector<PaintedSample> painted;  // parallel to samples
  std::optional<std::string> first_text;
};

struct Kick {
  std::uint64_t frame = 0;
  std::string label;
};

struct FrameCommit {
  bool scrolling = false;
  std::uint16_t causes = 0;  // which parts of the view ran
};

struct MotionRecording {
  std::optional<std::uint64_t> motion_end;
  std::vector<ElementTrack> tracks;
  std::vector<Kick> kicks;
  std::vector<std::uint64_t> load_frames;
  std::vector<bool> animating;
  std::vector<FrameCommit> commits;
  std::vector<bool> instant;
  std::vector<std::shared_ptr<const FrameRaster>> rasters;  // null where a frame has none
  std::vector<std::optional<std::array<float, 4>>> scroll_slot;
  std::vector<std::optional<Box>> tooltips;  // the help bubble on screen, per frame
  std::unordered_map<std::string, std::size_t> key_index;
  std::array<float, 2> viewport{};
  double fps = 60;
  std::uint64_t frame_count = 0;
  std::uint64_t warmup_end = 0;
  bool digits_count = false;
  std::uint64_t last_hash = 0;
  std::shared_ptr<const FrameRaster> last_raster;
};

// The sample of `track` at `frame`, by a search on the frame; none when it has none there.
const TrackSample* sample_at(const ElementTrack& track, std::uint64_t frame);
// The index of that sample.
std::optional<std::size_t> sample_index_at(const ElementTrack& track, std::uint64_t frame);

}  // namespace kelp::motion_gate
