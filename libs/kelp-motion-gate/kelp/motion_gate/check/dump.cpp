/*
 * Writes chosen element tracks as text, one line per sample. The entry point matches tracks by a
 * substring of their key, prints the key, then passes each sample inside the frame range to a line
 * builder. That builder joins geometry, opacity, scale and flag bits, then adds painted properties
 * when a painted state exists at the same index. Nothing is kept between calls, so the text
 * depends on the arguments alone.
 */
#include "kelp/motion_gate/check/dump.h"

#include <algorithm>
#include <cstdio>

#include "kelp/motion_gate/check/painted_table.h"

namespace kelp::motion_gate::check::evidence {
namespace {

std::string printed(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Leading zeros are dropped but at least two digits stay: 1 gives "01", 5 gives "101" and 0 gives
// "00".
std::string binary(std::uint8_t v) {
  std::string out;
  for (int b = 7; b >= 0; --b) out += (v >> b) & 1 ? '1' : '0';
  const std::size_t first = out.find('1');
  return out.substr(first == std::string::npos ? 6 : std::min<std::size_t>(first, 6));
}

// What a reader needs of the painted state: the properties that show, then the paint order.
std::string painted_part(const painted::PaintedState& p) {
  std::string out;
  for (const painted::PaintedProperty& row : painted::PROPERTIES) {
    const std::string text = painted::value_text(p, row.name);
    // A colour whose alpha byte is 00 is skipped whatever its rgb. Widths are judged on their own,
    // so border-width=0.5 still shows beside a clear border.
    const bool clear_colour = text.size() == 9 && text.ends_with("00");
    if (text == "0.0" || text == "none" || clear_colour) continue;
    out += " " + std::string(row.name) + "=" + text;
  }
  out += " z=" + std::to_string(p.z);
  if (p.intent != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " intent=0x%x", static_cast<unsigned>(p.intent));
    out += buf;
  }
  if (p.instant) out += " instant";
  return out;
}

std::string sample_line(const MotionRecording& rec, const ElementTrack& track, std::size_t i) {
  const TrackSample& s = track.samples[i];
  const std::string frame = std::to_string(s.frame);
  std::string out = "  " + std::string(frame.size() < 4 ? 4 - frame.size() : 0, ' ') + frame;
  out += " [" + printed("%7.1f", s.rect.x) + " " + printed("%7.1f", s.rect.y) + " " + printed("%6.1f", s.rect.w) +
         " " + printed("%6.1f", s.rect.h) + "] vis [" + printed("%6.1f", s.vis.x) + " " + printed("%6.1f", s.vis.y) +
         " " + printed("%6.1f", s.vis.w) + " " + printed("%6.1f", s.vis.h) + "] op " + printed("%.3f", s.opacity) +
         " sc " + printed("%.3f", s.scale) + " " + binary(s.flags);
  // The instant list may be shorter than the recording, and frames past its end count as not
  // instant.
  if (s.frame < rec.instant.size() && rec.instant[s.frame]) out += " INSTANT";
  if (i < track.painted.size()) {
    const painted::PaintedState p = painted::painted_state(track.painted[i]);
    if (p.kind != painted::PaintedKind::absent) out += painted_part(p);
  }
  return out + "\n";
}

}  // namespace
}  // namespace kelp::motion_gate::check::evidence

namespace kelp::motion_gate {

std::string dump_tracks(const MotionRecording& rec, std::string_view selector, std::uint64_t from,
                        std::optional<std::uint64_t> to) {
  using check::evidence::sample_line;
  std::string out;
  for (const ElementTrack& track : rec.tracks) {
    if (track.key.find(selector) == std::string::npos) continue;
    // The key goes out before the range is applied, so a matching track without samples in range
    // still shows its key.
    out += track.key + "\n";
    for (std::size_t i = 0; i < track.samples.size(); ++i) {
      const std::uint64_t f = track.samples[i].frame;
      if (f >= from && (!to || f < *to)) out += sample_line(rec, track, i);
    }
  }
  return out;
}

}  // namespace kelp::motion_gate
