/*
 * Runs the checks over one recording and gathers their findings in a shared PassState. The track
 * and painted checks first add candidates; filter_candidates thins these out against their
 * ancestors and moves the rest to the findings. Checks such as loop_jump and scroll_commit come
 * later and write findings directly. Findings from load frames and waived ones are then dropped,
 * the region check adds what the elements do not explain, and the result is sorted.
 */
#include "kelp/motion_gate/check/run.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "kelp/motion_gate/check/checks.h"
#include "kelp/motion_gate/check/painted.h"
#include "kelp/motion_gate/check/regions.h"

namespace kelp::motion_gate::check {
namespace {

// Kinds that an element's ancestors may show too: the outermost one is reported.
bool repeats_up_the_tree(std::string_view kind) {
  static constexpr std::array<std::string_view, 9> kinds{"jerk",     "snap",      "flash",     "jiggle",       "flicker",
                                                         "reversal", "overshoot", "fade-snap", "changes-twice"};
  return std::ranges::find(kinds, kind) != kinds.end();
}

// The standard library has no hash for tuples. The kind is hashed by its text, so equal kinds
// match wherever they are stored.
struct TripleHash {
  std::size_t operator()(const std::tuple<std::size_t, std::string_view, std::uint64_t>& t) const {
    const auto& [track, kind, frame] = t;
    return std::hash<std::size_t>{}(track) * 31 ^ std::hash<std::string_view>{}(kind) * 17 ^
           std::hash<std::uint64_t>{}(frame);
  }
};

void filter_candidates(PassState& s) {
  std::unordered_set<std::tuple<std::size_t, std::string_view, std::uint64_t>, TripleHash> triples;
  // All candidates are entered before any is judged, so their order does not matter. An ancestor
  // that is itself dropped still counts, which leaves only the outermost one.
  for (const Candidate& c : s.candidates) triples.insert({c.track, c.finding.kind, c.finding.frame});
  for (Candidate& c : s.candidates) {
    if (repeats_up_the_tree(c.finding.kind)) {
      const std::uint64_t f = c.finding.frame;
      const std::vector<std::size_t> chain = kicks::ancestor_chain(s.rec.tracks, c.track);
      // The search starts at the second entry, leaving out the track itself.
      const bool ancestor_shows = std::any_of(chain.begin() + 1, chain.end(), [&](std::size_t a) {
        // Looks two frames either way. Near the start the unsigned subtraction would wrap, so f
        // stands in: for f = 1 the frames are 1, 2, 3, 0 and 1.
        for (const std::uint64_t g : {f, f + 1, f + 2, f >= 1 ? f - 1 : f, f >= 2 ? f - 2 : f})
          if (triples.contains({a, c.finding.kind, g})) return true;
        return false;
      });
      if (ancestor_shows) continue;
    }
    s.findings.push_back(std::move(c.finding));
  }
  s.candidates.clear();
}

// Geometry and opacity changes in the first frames of a freshly loaded view are judged by
// load-motion instead.
void drop_load_frames(PassState& s) {
  static constexpr std::array<std::string_view, 6> kinds{"jump",      "pop-in",      "pop-out",
                                                         "fade-snap", "offset-jump", "appear-then-jump"};
  std::erase_if(s.findings, [&](const Finding& f) {
    if (std::ranges::find(kinds, f.kind) == kinds.end()) return false;
    // A load at frame 10 drops these kinds at 10, 11 and 12 but keeps them at 13.
    return std::ranges::any_of(s.rec.load_frames, [&](std::uint64_t d) { return d <= f.frame && f.frame <= d + 2; });
  });
}

}  // namespace

void track_candidates(PassState& s) {
  for (std::size_t t = 0; t < s.rec.tracks.size(); ++t) {
    // Looping tracks and those with fewer than three samples get no candidates here.
    if (s.prep.looping.contains(t) || s.rec.tracks[t].samples.size() < 3) continue;
    for (std::size_t edge = 0; edge < 4; ++edge) {
      edge_step_candidates(s, t, edge);
      motion_shape_candidates(s, t, edge);
    }
    opacity_and_text_candidates(s, t);
  }
}

void painted_candidates(PassState& s) {
  for (painted::PaintedDiff& d : painted::diff(s.rec, s.prep.looping))
    s.candidates.push_back(
        {.track = d.track,
         .finding = {.kind = d.kind, .subject = std::move(d.label), .frame = d.frame, .detail = std::move(d.message)}});
}

std::vector<Finding> run(const MotionRecording& rec) {
  const Prepared prep = prepare(rec);
  PassState s{.rec = rec, .prep = prep, .findings = {}, .candidates = {}};
  unmounts_and_mounts(s);
  track_candidates(s);
  painted_candidates(s);
  // Needs the candidates of all the checks above, as an ancestor can be matched only once it has
  // been entered.
  filter_candidates(s);
  load_motion(s);
  never_settles(s);
  loop_jump(s);
  scroll_commit(s);
  stop_start(s);
  remount(s);
  unpinned(s);
  twice(s);
  lands_unseen(s);
  wakes_after_end(s);
  drop_load_frames(s);
  // Waived findings go before the region check, so they no longer cover the pixels beneath them.
  s.findings = painted::drop_waived(rec, std::move(s.findings));
  // The window's own pixels last: element findings already made cover their regions.
  for (Finding& f : regions::run(rec, prep.looping, s.findings)) s.findings.push_back(std::move(f));
  // Findings with the same frame and kind keep the order they were made in, element findings ahead
  // of regions.
  std::ranges::stable_sort(s.findings, [](const Finding& a, const Finding& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.kind < b.kind;
  });
  // A member of a local object is not moved implicitly, so without std::move this would copy.
  return std::move(s.findings);
}

}  // namespace kelp::motion_gate::check
