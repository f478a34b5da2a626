#pragma once
// The operations every check shares: visibility, key forms, ancestry, frame lookups and
// the steps of an edge from sample to sample.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check {

using Viewport = std::array<float, 2>;

// Frames of a duration: ⌊seconds × fps⌋, 0 for a negative product, saturating.
std::uint64_t frames_of(double seconds, double fps);

// The visible rect clipped to the viewport (a NaN side clips nothing), its area.
float visible_area(const TrackSample& s, const Viewport& viewport);
bool is_visible(const TrackSample& s, const Viewport& viewport);
bool is_present(const TrackSample& s);
// The visible rect's own area, negative sides taken as 0.
float vis_own_area(const TrackSample& s);

// The visible extent inside the viewport: origin x, origin y, extent w, extent h.
std::array<float, 4> visible_extent(const TrackSample& s, const Viewport& viewport);

std::string short_key(std::string_view path);
std::vector<std::size_t> named_segments(std::span<const std::string_view> segments, std::size_t from,
                                        std::size_t to);
std::vector<std::string_view> split_path(std::string_view path);

namespace kicks {
std::vector<std::size_t> ancestor_chain(std::span<const ElementTrack> tracks, std::size_t track);
// (depth, frame): the order of stop-start entries.
std::pair<std::size_t, std::uint64_t> scan(std::span<const ElementTrack> tracks, std::size_t track,
                                           std::uint64_t frame);
}  // namespace kicks

std::vector<std::size_t> outermost_tracks(std::span<const ElementTrack> tracks, std::span<const std::size_t> list,
                                          const std::unordered_set<std::size_t>& set);
std::vector<std::pair<std::uint64_t, std::uint64_t>> frame_gaps(std::span<const std::uint64_t> frames);
std::vector<const TrackSample*> samples_at(std::span<const ElementTrack> tracks, std::size_t track,
                                           std::uint64_t lo, std::uint64_t hi);
std::vector<float> painted_lane(std::span<const TrackSample> run, std::size_t lane);

namespace loops {
struct PhaseStep {
  std::uint64_t frame = 0;
  std::uint64_t gap = 0;
  float step = 0;
  bool operator==(const PhaseStep&) const = default;
};
std::vector<PhaseStep> phase_steps(std::span<const std::pair<std::uint64_t, float>> phases, std::uint64_t max_gap);
std::vector<PhaseStep> advancing_steps(std::span<const PhaseStep> steps);
}  // namespace loops

namespace commits {
std::vector<std::uint64_t> scan(const MotionRecording& rec, std::uint64_t from, std::uint64_t to);
}  // namespace commits

bool ancestor_transitioning(std::span<const ElementTrack> tracks, std::size_t track, std::uint64_t from,
                            std::uint64_t to);
bool moved_with_parent(std::span<const ElementTrack> tracks, std::size_t track, std::uint64_t frame,
                       std::size_t edge, float step);
float visible_step(std::span<const TrackSample> samples, const Viewport& viewport, std::size_t edge, std::size_t i);

struct CarriedQuery {
  std::span<const TrackSample> samples;  // the content's
  std::size_t index = 0;
  Viewport viewport{};
  std::span<const Kick> kicks;
  std::span<const ElementTrack> tracks;
  std::size_t track = 0;
  std::uint64_t frame = 0;
  std::size_t edge = 0;
  float delta = 0;
  bool check_input = false;
};
std::size_t carried_count(const CarriedQuery& q);

std::string strip_digits(std::string_view text);

// Steps of an edge from sample i - 1 to sample i, present only between adjacent frames;
// index 0 has none.
std::vector<std::optional<float>> edge_steps(std::span<const TrackSample> samples, std::size_t edge);
// The same of the painted position: x + dx and y + dy for the first two edges.
std::vector<std::optional<float>> painted_steps(std::span<const TrackSample> samples, std::size_t edge);

bool has_kick_at(std::span<const Kick> kicks, std::uint64_t frame);
bool is_data_arriving(const Kick& k);

// One path is the other's start followed by a slash.
bool is_path_ancestor(std::string_view ancestor, std::string_view path);

}  // namespace kelp::motion_gate::check
