/*
 * Answers the questions about geometry, tree, path and timing that the checks put to a recording,
 * without keeping state between calls. Lookups of a track by index go through track_of, which ends
 * in base::fatal for an index out of range. Kinship is told in two ways: ancestor_chain follows
 * parent indices, while is_path_ancestor compares keys. Some results are pointers or views into
 * the input and last only as long as it does.
 */
#include "kelp/motion_gate/check/shared.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fatal.h"

namespace kelp::motion_gate::check {
namespace {

// std::min keeps its first argument when the second is NaN: a NaN side clips nothing.
float clip_far(float v, float limit) { return std::min(v, limit); }

const ElementTrack& track_of(std::span<const ElementTrack> tracks, std::size_t i) {
  if (i >= tracks.size()) base::fatal("track index outside the recording");
  return tracks[i];
}

}  // namespace

// Rounds down, so 0.5 s at 25 fps is 12 frames. The negated test also sends NaN to 0, and the
// upper bound is needed because casting a double of 2^64 or more is undefined.
std::uint64_t frames_of(double seconds, double fps) {
  const double product = std::floor(seconds * fps);
  if (!(product > 0)) return 0;
  if (product >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(product);
}

// Cuts the sample's vis box to the viewport and returns x, y, width and height. An origin of -20
// with size 100 gives 0 and 80. A box wholly outside gets size 0 and not a negative one, so two
// negative sides can't multiply into a positive area.
std::array<float, 4> visible_extent(const TrackSample& s, const Viewport& viewport) {
  const auto axis = [](float origin, float size, float limit) {
    const float near = std::max(origin, 0.0f);
    return std::pair{clip_far(near, limit), std::max(clip_far(origin + size, limit) - near, 0.0f)};
  };
  const auto [x, w] = axis(s.vis.x, s.vis.w, viewport[0]);
  const auto [y, h] = axis(s.vis.y, s.vis.h, viewport[1]);
  return {x, y, w, h};
}

float visible_area(const TrackSample& s, const Viewport& viewport) {
  const std::array<float, 4> e = visible_extent(s, viewport);
  return e[2] * e[3];
}

bool is_visible(const TrackSample& s, const Viewport& viewport) { return visible_area(s, viewport) >= 1; }
bool is_present(const TrackSample& s) { return s.opacity > 0.02f; }
float vis_own_area(const TrackSample& s) { return std::max(s.vis.w, 0.0f) * std::max(s.vis.h, 0.0f); }

// Returns views into path, which has to outlive them. There is always at least one segment, as an
// empty path gives one empty segment.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    out.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

std::vector<std::size_t> named_segments(std::span<const std::string_view> segments, std::size_t from,
                                        std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < to && i < segments.size(); ++i)
    if (!segments[i].starts_with('#')) out.push_back(i);
  return out;
}

// Keeps the path from its second-last segment that doesn't start with '#'. "app/list/#3/row/#0"
// becomes "list/#3/row/#0"; a path with no such segment is kept whole.
std::string short_key(std::string_view path) {
  const std::vector<std::string_view> segments = split_path(path);
  const std::vector<std::size_t> named = named_segments(segments, 0, segments.size());
  const std::size_t start = named.size() >= 2 ? named[named.size() - 2] : named.size() == 1 ? named[0] : 0;
  std::string out;
  for (std::size_t i = start; i < segments.size(); ++i) {
    if (i > start) out += '/';
    out += segments[i];
  }
  return out;
}

namespace kicks {

// Lists the track itself first and its outermost ancestor last. A chain can't hold more entries
// than there are tracks, so a longer one proves a loop in the parents.
std::vector<std::size_t> ancestor_chain(std::span<const ElementTrack> tracks, std::size_t track) {
  std::vector<std::size_t> chain{track};
  for (std::optional<std::size_t> p = track_of(tracks, track).parent; p; p = track_of(tracks, *p).parent) {
    if (chain.size() > tracks.size()) base::fatal("a track is its own ancestor");
    chain.push_back(*p);
  }
  return chain;
}

// Builds a sort key of depth, counting the track itself, and then frame; stop_start orders its
// entries by it.
std::pair<std::size_t, std::uint64_t> scan(std::span<const ElementTrack> tracks, std::size_t track,
                                           std::uint64_t frame) {
  return {ancestor_chain(tracks, track).size(), frame};
}

}  // namespace kicks

std::vector<std::size_t> outermost_tracks(std::span<const ElementTrack> tracks, std::span<const std::size_t> list,
                                          const std::unordered_set<std::size_t>& set) {
  std::vector<std::size_t> out;
  for (const std::size_t t : list) {
    const std::vector<std::size_t> chain = kicks::ancestor_chain(tracks, t);
    // The search starts after the track itself, which may be in the set. An ancestor at any depth
    // rules it out, and the order of list is kept.
    if (std::none_of(chain.begin() + 1, chain.end(), [&](std::size_t a) { return set.contains(a); }))
      out.push_back(t);
  }
  return out;
}

// Each gap is half-open: frames 3, 4, 8 give (5, 8), that is 5 to 7. The frames must rise
// strictly, as a repeated one would give a backward pair.
std::vector<std::pair<std::uint64_t, std::uint64_t>> frame_gaps(std::span<const std::uint64_t> frames) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (std::size_t i = 1; i < frames.size(); ++i)
    if (frames[i] != frames[i - 1] + 1) out.emplace_back(frames[i - 1] + 1, frames[i]);
  return out;
}

// The binary search needs samples sorted by frame. Unlike the half-open ranges elsewhere here, hi
// is included, and the pointers hold only while the track's samples stay unchanged.
std::vector<const TrackSample*> samples_at(std::span<const ElementTrack> tracks, std::size_t track,
                                           std::uint64_t lo, std::uint64_t hi) {
  const ElementTrack& t = track_of(tracks, track);
  std::vector<const TrackSample*> out;
  auto it = std::ranges::lower_bound(t.samples, lo, {}, &TrackSample::frame);
  for (; it != t.samples.end() && it->frame <= hi; ++it) out.push_back(&*it);
  return out;
}

// Offsets apply to lanes 0 and 1 only, just as in painted_steps; the two must agree, since motions
// are cut from one and judged on the other.
std::vector<float> painted_lane(std::span<const TrackSample> run, std::size_t lane) {
  std::vector<float> out;
  out.reserve(run.size());
  for (const TrackSample& s : run) {
    out.push_back(lane == 0 ? s.rect.x + s.offset[0] : lane == 1 ? s.rect.y + s.offset[1] : s.rect[lane]);
  }
  return out;
}

namespace loops {

std::vector<PhaseStep> phase_steps(std::span<const std::pair<std::uint64_t, float>> phases, std::uint64_t max_gap) {
  std::vector<PhaseStep> out;
  for (std::size_t i = 1; i < phases.size(); ++i) {
    const auto [fa, pa] = phases[i - 1];
    const auto [fb, pb] = phases[i];
    if (fb - fa > max_gap) continue;
    // Phase is taken as a cycle of length 1 that runs forward, so 0.9 to 0.1 is a step of 0.2. A
    // small move back shows as a large step: 0.5 to 0.4 gives 0.9.
    float step = std::fmod(pb - pa, 1.0f);
    if (step < 0) step += 1.0f;
    out.push_back({.frame = fb, .gap = fb - fa, .step = step});
  }
  return out;
}

// Keeps a step only if the one before it in the list advanced too, so the first step is never
// kept.
std::vector<PhaseStep> advancing_steps(std::span<const PhaseStep> steps) {
  std::vector<PhaseStep> out;
  for (std::size_t i = 1; i < steps.size(); ++i)
    if (steps[i].step > 0 && steps[i - 1].step > 0) out.push_back(steps[i]);
  return out;
}

}  // namespace loops

namespace commits {

std::vector<std::uint64_t> scan(const MotionRecording& rec, std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t f = from; f < to && f < rec.commits.size(); ++f)
    if (rec.commits[f].causes != 0) out.push_back(f);
  return out;
}

}  // namespace commits

bool ancestor_transitioning(std::span<const ElementTrack> tracks, std::size_t track, std::uint64_t from,
                            std::uint64_t to) {
  const std::vector<std::size_t> chain = kicks::ancestor_chain(tracks, track);
  for (std::size_t k = 1; k < chain.size(); ++k) {
    // Starting one frame early lets the change into from be seen; the test for 0 keeps the
    // subtraction from wrapping. Flags on that earlier frame count as well.
    const std::vector<const TrackSample*> run = samples_at(tracks, chain[k], from > 0 ? from - 1 : 0, to);
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (run[i]->flags & (sample_flag::exiting | sample_flag::following)) return true;
      if (i == 0) continue;
      if (std::fabs(run[i]->opacity - run[i - 1]->opacity) > 0.005f) return true;
      if (std::fabs(run[i]->scale - run[i - 1]->scale) > 0.001f) return true;
    }
  }
  return false;
}

// Compares the parent's step on the same edge with the given one, to within 0.25. Sizes, frame 0
// and a parent not sampled on both frames give false.
bool moved_with_parent(std::span<const ElementTrack> tracks, std::size_t track, std::uint64_t frame,
                       std::size_t edge, float step) {
  if (edge > 1 || frame == 0) return false;
  const std::optional<std::size_t> parent = track_of(tracks, track).parent;
  if (!parent) return false;
  const TrackSample* now = sample_at(track_of(tracks, *parent), frame);
  const TrackSample* before = sample_at(track_of(tracks, *parent), frame - 1);
  if (now == nullptr || before == nullptr) return false;
  return std::fabs(now->rect[edge] - before->rect[edge] - step) < 0.25f;
}

// A result of 0 means either no visible change or no sample on the frame just before, so callers
// can't tell the two apart.
float visible_step(std::span<const TrackSample> samples, const Viewport& viewport, std::size_t edge, std::size_t i) {
  if (i == 0 || i >= samples.size() || samples[i - 1].frame + 1 != samples[i].frame) return 0;
  return visible_extent(samples[i], viewport)[edge] - visible_extent(samples[i - 1], viewport)[edge];
}

namespace {

// Compares the full rect with what is left after both the vis box and the viewport have cut it,
// allowing 1 unit of area for rounding.
bool clipped(const TrackSample& s, const Viewport& viewport) {
  return std::max(s.rect.w, 0.0f) * std::max(s.rect.h, 0.0f) > visible_area(s, viewport) + 1;
}

}  // namespace

// Counts the tracks below this one, by key and at any depth, that moved by delta along with it. It
// gives 0 unless the track is clipped at this sample or the one before. The index must lie within
// samples.
std::size_t carried_count(const CarriedQuery& q) {
  const TrackSample& s = q.samples[q.index];
  if (!clipped(s, q.viewport) && (q.index == 0 || !clipped(q.samples[q.index - 1], q.viewport))) return 0;
  if (q.edge > 1 || q.frame == 0) return 0;
  // With check_input off this is false, so descendants that have just come into view are then not
  // counted at all.
  const bool no_input = q.check_input && !has_kick_at(q.kicks, q.frame - 1) && !has_kick_at(q.kicks, q.frame);
  const std::string& content = track_of(q.tracks, q.track).key;
  std::size_t count = 0;
  for (const ElementTrack& t : q.tracks) {
    if (!is_path_ancestor(content, t.key)) continue;
    const TrackSample* p = sample_at(t, q.frame);
    const TrackSample* b = sample_at(t, q.frame - 1);
    if (p == nullptr || b == nullptr || !is_present(*p) || !is_visible(*p, q.viewport)) continue;
    if (!(std::fabs(p->rect[q.edge] - b->rect[q.edge] - q.delta) < 0.25f)) continue;
    if (is_present(*b) && is_visible(*b, q.viewport)) {
      // The visible part has to move as well. With a delta of -10, a box going from -5 to -15
      // keeps its visible origin at 0 and isn't counted.
      const float moved = visible_extent(*p, q.viewport)[q.edge] - visible_extent(*b, q.viewport)[q.edge];
      if (std::fabs(moved - q.delta) < 0.25f) ++count;
    } else if (p->opacity >= 0.25f && no_input && (p->flags & sample_flag::shown) &&
               !(p->flags & (sample_flag::exiting | sample_flag::following))) {
      ++count;
    }
  }
  return count;
}

std::string strip_digits(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // A run of digits becomes one '#', and digits right after a '#' add none: "row12" gives
      // "row#" and "#12" gives "#".
      if (!out.ends_with('#')) out += '#';
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// The result is as long as samples, with the step into sample i at i. The first entry and those
// after a frame gap stay empty, which is where cut_motions ends a motion.
std::vector<std::optional<float>> steps_of(std::span<const TrackSample> samples, std::size_t edge, bool painted) {
  std::vector<std::optional<float>> out(samples.size());
  const auto value = [&](const TrackSample& s) { return s.rect[edge] + (painted && edge < 2 ? s.offset[edge] : 0.0f); };
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i].frame == samples[i - 1].frame + 1) out[i] = value(samples[i]) - value(samples[i - 1]);
  return out;
}

}  // namespace

std::vector<std::optional<float>> edge_steps(std::span<const TrackSample> samples, std::size_t edge) {
  return steps_of(samples, edge, false);
}

std::vector<std::optional<float>> painted_steps(std::span<const TrackSample> samples, std::size_t edge) {
  return steps_of(samples, edge, true);
}

bool has_kick_at(std::span<const Kick> kicks, std::uint64_t frame) {
  return std::ranges::any_of(kicks, [&](const Kick& k) { return k.frame == frame; });
}

// Goes by the label's prefix alone. The stop-start and unpinned checks don't take such kicks as
// input, so a change to these labels alters what they report.
bool is_data_arriving(const Kick& k) { return k.label.starts_with("event"); }

// Strict, so a path is not its own ancestor. The slash test keeps "app/row" from passing as an
// ancestor of "app/rows".
bool is_path_ancestor(std::string_view ancestor, std::string_view path) {
  return path.size() > ancestor.size() && path.starts_with(ancestor) && path[ancestor.size()] == '/';
}

}  // namespace kelp::motion_gate::check
