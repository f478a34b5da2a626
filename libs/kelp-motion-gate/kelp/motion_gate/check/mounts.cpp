// Elements that arrive or leave at full opacity with no fade, growth or scale.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/fatal.h"
#include "kelp/motion_gate/check/checks.h"
#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate::check {
namespace {

// A track that left at half opacity or more, with its last sample. mount_at searches these for the
// element a new one replaces.
struct Vanished {
  std::size_t track;
  TrackSample last;
};

std::string placed(const TrackSample& s) {
  return fixed(s.rect.w, 0) + "×" + fixed(s.rect.h, 0) + " at (" + fixed(s.rect.x, 0) + "," + fixed(s.rect.y, 0) + ")";
}

std::unordered_set<std::size_t> as_set(const std::vector<std::size_t>& list) { return {list.begin(), list.end()}; }

// The first sample within twelve frames after `frame`, when the element is back at its place.
std::optional<std::uint64_t> came_back(const ElementTrack& t, const TrackSample& last, std::uint64_t frame,
                                       const Viewport& viewport) {
  // Needs samples sorted by frame. The search is strictly after `frame`, and only the first sample
  // found is judged, so a later return to the right place does not count.
  const auto it = std::ranges::upper_bound(t.samples, frame, {}, &TrackSample::frame);
  if (it == t.samples.end() || it->frame > frame + 12) return std::nullopt;
  // Only the vertical position is compared, within 4 units. The negated test also rejects a NaN
  // position.
  if (!(std::fabs(it->rect.y - last.rect.y) < 4) || !is_present(*it) || !is_visible(*it, viewport)) return std::nullopt;
  return it->frame;
}

// Judges an unmount by the sample on the frame before it, since the element has none worth reading
// afterwards. The outcome is one of flicker, pop-out, cut-exit or nothing, and only a pop-out is
// added to `vanished`.
void unmount_at(PassState& s, std::uint64_t frame, std::size_t t, std::vector<Vanished>& vanished) {
  const ElementTrack& track = s.rec.tracks[t];
  const TrackSample* last = frame > 0 ? sample_at(track, frame - 1) : nullptr;
  if (last == nullptr) return;
  if (!is_present(*last) || !is_visible(*last, s.rec.viewport) || vis_own_area(*last) < 16) return;
  if (s.prep.looping.contains(t) || (last->flags & sample_flag::skip)) return;
  const std::string subject = short_key(track.key);
  // This comes before the opacity tests, so a returning element gives one flicker and no pop-out.
  // For an unmount at frame 100 and a sample at 108, the detail says 8 frames.
  if (const std::optional<std::uint64_t> back = came_back(track, *last, frame, s.rec.viewport)) {
    s.findings.push_back({.kind = "flicker", .subject = subject, .frame = frame,
                          .detail = "vanished at opacity " + fixed(last->opacity, 2) + " and came back " +
                                    std::to_string(*back - frame) + " frames later at the same place"});
    return;
  }
  // An opacity of 0.5 or more is a pop-out, above 0.05 and below 0.5 a cut-exit, and 0.05 or less
  // counts as a finished fade. At 0.3 the result is a cut-exit.
  if (last->opacity >= 0.5f) {
    vanished.push_back({t, *last});
    const bool moving = ancestor_transitioning(s.rec.tracks, t, frame >= 2 ? frame - 2 : 0, frame - 1);
    s.findings.push_back({.kind = "pop-out", .subject = subject, .frame = frame,
                          .detail = "unmounted at opacity " + fixed(last->opacity, 2) + ", " + placed(*last) +
                                    (moving ? " inside a moving container" : "")});
  } else if (last->opacity > 0.05f) {
    s.findings.push_back({.kind = "cut-exit", .subject = subject, .frame = frame,
                          .detail = "unmounted at opacity " + fixed(last->opacity, 2) + " before its fade reached 0"});
  }
}

// Position is left out on purpose of the result: a pure move is not a transition here, which lets
// mount_at go on to measure it as a jump.
bool differs(const TrackSample& a, const TrackSample& b) {
  return std::fabs(a.opacity - b.opacity) > 0.01f || std::fabs(a.scale - b.scale) > 0.002f ||
         std::fabs(a.rect.w - b.rect.w) > 0.5f || std::fabs(a.rect.h - b.rect.h) > 0.5f ||
         std::fabs(a.vis.w - b.vis.w) > 0.5f || std::fabs(a.vis.h - b.vis.h) > 0.5f;
}

// For "list/row/title" this gives "title"; a key without a slash comes back whole.
std::string last_segment(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  return std::string(slash == std::string_view::npos ? key : key.substr(slash + 1));
}

// `track` must be a reference into s.rec.tracks, because its index is computed from its address; a
// copy would give a meaningless index.
bool grows_in(const PassState& s, const ElementTrack& track, const TrackSample& s0) {
  // Only an element that starts less than 1 high can grow in. It then has a quarter of a second,
  // as counted by frames_of, to reach a height of 1.
  if (!(s0.rect.h < 1)) return false;
  const std::uint64_t q = frames_of(0.25, s.rec.fps);
  if (q < 1) return false;
  for (const TrackSample* later : samples_at(s.rec.tracks, &track - s.rec.tracks.data(), s0.frame + 1, s0.frame + q))
    if (later->rect.h >= 1) return true;
  return false;
}

// Reports a mount only after each sign of an entrance has been ruled out: a change in the next two
// frames, growth from no height, or an ancestor in transition. `vanished` holds the pop-outs of
// the same frame and only enriches the message.
void mount_at(PassState& s, std::uint64_t frame, std::size_t t, const std::vector<Vanished>& vanished) {
  const ElementTrack& track = s.rec.tracks[t];
  const TrackSample* s0 = sample_at(track, frame);
  if (s0 == nullptr) base::fatal("a mount frame without its sample");
  if ((s0->flags & (sample_flag::following | sample_flag::skip)) || s.prep.looping.contains(t)) return;
  if (!(s0->opacity >= 0.5f) || !is_present(*s0) || !is_visible(*s0, s.rec.viewport) ||
      visible_area(*s0, s.rec.viewport) < 16)
    return;
  const std::vector<const TrackSample*> next = samples_at(s.rec.tracks, t, frame + 1, frame + 2);
  // A change against either following sample is enough to count as a transition. With no following
  // samples, nothing differs and the checks go on.
  if (std::ranges::any_of(next, [&](const TrackSample* n) { return differs(*s0, *n); })) return;
  if (grows_in(s, track, *s0)) return;
  if (ancestor_transitioning(s.rec.tracks, t, frame > 0 ? frame - 1 : 0, frame + 2)) return;
  // The larger of the horizontal and vertical moves to the first following sample. A move of 1 by
  // 3 gives 3, which reaches the limit of 2 below and turns the pop-in into appear-then-jump.
  const float step =
      next.empty() ? 0.0f : std::max(std::fabs(next[0]->rect.x - s0->rect.x), std::fabs(next[0]->rect.y - s0->rect.y));
  std::string detail = "mounted at opacity " + fixed(s0->opacity, 2) + ", " + placed(*s0) + " with no transition";
  // The first vanished track with the same first text or the same last key segment wins. When
  // either text is missing, the key alone decides.
  const auto same = std::ranges::find_if(vanished, [&](const Vanished& v) {
    const ElementTrack& old = s.rec.tracks[v.track];
    if (track.first_text && old.first_text && *track.first_text == *old.first_text) return true;
    return last_segment(track.key) == last_segment(old.key);
  });
  if (same != vanished.end())
    detail += "; replaces " + short_key(s.rec.tracks[same->track].key) + " which vanished from (" +
              fixed(same->last.rect.x, 0) + "," + fixed(same->last.rect.y, 0) + ") this frame (identity lost)";
  if (step >= 2)
    s.findings.push_back({.kind = "appear-then-jump", .subject = short_key(track.key), .frame = frame,
                          .detail = detail + ", then moved " + fixed(step, 0) + " pt"});
  else
    s.findings.push_back({.kind = "pop-in", .subject = short_key(track.key), .frame = frame, .detail = detail});
}

}  // namespace

// All unmounts are handled before any mount, because mount_at needs the complete list of elements
// that vanished on its frame. Merging the two loops would lose replacements.
void unmounts_and_mounts(PassState& s) {
  std::unordered_map<std::uint64_t, std::vector<Vanished>> vanished;
  for (const auto& [frame, list] : s.prep.unmounts)
    for (const std::size_t t : outermost_tracks(s.rec.tracks, list, as_set(list))) unmount_at(s, frame, t, vanished[frame]);
  // Stands in for frames without an unmount entry, so the lookup below need not insert an empty
  // list.
  static const std::vector<Vanished> none;
  for (const auto& [frame, list] : s.prep.mounts) {
    const auto v = vanished.find(frame);
    for (const std::size_t t : outermost_tracks(s.rec.tracks, list, as_set(list)))
      mount_at(s, frame, t, v == vanished.end() ? none : v->second);
  }
}

}  // namespace kelp::motion_gate::check
