/*
 * Prints the samples of selected tracks as text, one heading per track and one line per sample.
 * The small helpers each format one kind of value with a fixed number of decimals, and dump_tracks
 * filters tracks by key and samples by frame, then joins the pieces.
 */
#include "kelp/motion_gate/dump_tracks.h"

#include "kelp/motion_gate/check/format.h"

namespace kelp::motion_gate {
namespace {

using check::fixed;

std::string box(const Box& b) {
  return fixed(b.x, 1) + "," + fixed(b.y, 1) + " " + fixed(b.w, 1) + "×" + fixed(b.h, 1);
}

std::string colour(const el::Color& c) {
  return fixed(c.r, 3) + "," + fixed(c.g, 3) + "," + fixed(c.b, 3) + "," + fixed(c.a, 3);
}

std::string binary(std::uint8_t v) {
  std::string out;
  // Runs from the highest bit down, so 5 gives 00000101.
  for (int b = 7; b >= 0; --b) out += (v >> b) & 1 ? '1' : '0';
  return out;
}

std::string painted(const PaintedSample& p) {
  if (!p) return "";
  return " fill " + colour(p->fill) + " border " + colour(p->border) + " " + fixed(p->border_width, 1) + " text " +
         colour(p->text) + " shadow " + colour(p->shadow);
}

}  // namespace

std::string dump_tracks(const MotionRecording& rec, std::string_view selector, std::uint64_t from,
                        std::optional<std::uint64_t> to) {
  std::string out;
  for (std::size_t t = 0; t < rec.tracks.size(); ++t) {
    const ElementTrack& track = rec.tracks[t];
    // A plain substring test: an empty selector is found in each key and so selects all tracks.
    if (track.key.find(selector) == std::string::npos) continue;
    out += "track " + std::to_string(t) + " " + track.key + "\n";
    for (std::size_t i = 0; i < track.samples.size(); ++i) {
      const TrackSample& s = track.samples[i];
      if (s.frame < from || (to && s.frame >= *to)) continue;
      // The instant and painted lists may be shorter than the samples, hence the bounds checks
      // before indexing.
      const bool instant = s.frame < rec.instant.size() && rec.instant[s.frame];
      out += "  " + std::to_string(s.frame) + " rect " + box(s.rect) + " vis " + box(s.vis) + " opacity " +
             fixed(s.opacity, 3) + " scale " + fixed(s.scale, 3) + " flags " + binary(s.flags) +
             (instant ? " INSTANT" : "") + (i < track.painted.size() ? painted(track.painted[i]) : "") + "\n";
    }
  }
  return out;
}

}  // namespace kelp::motion_gate
