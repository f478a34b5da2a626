// Defects of identity and placement: a copy fading in as the original fades out (a row that
// lost its key), two siblings under one key, and an element that flies in view and lands
// under its clip.
#include <algorithm>
#include <cmath>

#include "base/white_space.h"
#include "kelp/motion_gate/check/checks.h"

namespace kelp::motion_gate::check {
namespace {

// An exiting flag on any track of the ancestor chain is enough, so a child counts as leaving when
// its container leaves.
bool leaving_at(const PassState& s, std::size_t t, std::uint64_t f) {
  for (const std::size_t a : kicks::ancestor_chain(s.rec.tracks, t)) {
    const TrackSample* x = sample_at(s.rec.tracks[a], f);
    if (x != nullptr && (x->flags & sample_flag::exiting)) return true;
  }
  return false;
}

// Starts from the first text and takes the last change at or before `f`. Stopping at the first
// later entry relies on the changes being in frame order.
std::optional<std::string> text_at(const ElementTrack& t, std::uint64_t f) {
  std::optional<std::string> out = t.first_text;
  for (const auto& [frame, text] : t.texts) {
    if (frame > f) break;
    out = text;
  }
  return out;
}

std::string_view without_leaving(std::string_view key) {
  const std::size_t at = key.find(" (leaving)");
  return at == std::string_view::npos ? key : key.substr(0, at);
}

// Same depth and exactly one differing segment: "/list/a" and "/list/b" qualify, while equal keys
// do not. The leaving mark is cut first, so it does not count as a difference.
bool one_segment_apart(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> x = split_path(without_leaving(a)), y = split_path(without_leaving(b));
  if (x.size() != y.size()) return false;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < x.size(); ++i) differ += x[i] != y[i] ? 1 : 0;
  return differ == 1;
}

// Counts UTF-8 characters, not bytes. Continuation bytes, whose top bits are 10, stay with their
// lead byte, so the cut never splits a character.
std::string first_characters(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t n = 0; end < text.size() && n < count; ++n) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

std::optional<std::size_t> copy_of(const PassState& s, std::size_t c, std::uint64_t f, const std::string& text) {
  for (std::size_t d = 0; d < s.rec.tracks.size(); ++d) {
    const ElementTrack& other = s.rec.tracks[d];
    if (d == c || other.samples.empty() || !one_segment_apart(s.rec.tracks[c].key, other.key)) continue;
    const std::uint64_t e = other.samples.front().frame;
    // Distance between the copy's first frame and f + 1, the frame the original starts to leave,
    // taken larger minus smaller because the values are unsigned. With f = 10, copies first seen
    // at frames 9 to 13 are accepted.
    const std::uint64_t apart = e > f + 1 ? e - (f + 1) : f + 1 - e;
    // Elements from the warm-up, and copies that are themselves leaving when first seen, are no
    // remounts.
    if (e <= s.rec.warmup_end || apart > 2 || leaving_at(s, d, e)) continue;
    if (text_at(other, e) == text) return d;
  }
  return std::nullopt;
}

// At least 4 by 4 pt with 90% of the area showing: a 40 by 20 box needs 720 of its 800.
bool in_plain_view(const TrackSample& p) {
  return p.rect.w >= 4 && p.rect.h >= 4 && vis_own_area(p) >= 0.9f * p.rect.w * p.rect.h;
}

bool at_rest(const TrackSample& a, const TrackSample& b) {
  for (std::size_t e = 0; e < 4; ++e)
    if (!(std::fabs(a.rect[e] - b.rect[e]) < 0.5f)) return false;
  return true;
}

bool travelled_in_view(const PassState& s, const ElementTrack& t, std::size_t i, std::uint64_t r) {
  const TrackSample& p = t.samples[i];
  for (std::size_t k = i; k-- > 0;) {
    const TrackSample& c = t.samples[k];
    // Ends the backward walk once samples are older than `r` frames. Adding on the left avoids the
    // wrap that p.frame - r would have early in a recording.
    if (c.frame + r < p.frame) break;
    // The size must match within 1 pt, so growing is not taken for travel. Distance is the sum of
    // both axes: 25 across and 15 down reaches the 40 pt needed.
    if (std::fabs(c.rect.w - p.rect.w) <= 1 && std::fabs(c.rect.h - p.rect.h) <= 1 && is_present(c) &&
        std::fabs(c.rect.x - p.rect.x) + std::fabs(c.rect.y - p.rect.y) >= 40 && is_visible(c, s.rec.viewport))
      return true;
  }
  return false;
}

}  // namespace

void remount(PassState& s) {
  for (std::size_t c = 0; c < s.rec.tracks.size(); ++c) {
    const ElementTrack& track = s.rec.tracks[c];
    for (std::size_t i = 1; i < track.samples.size(); ++i) {
      const TrackSample& p = track.samples[i - 1];
      const std::uint64_t f = p.frame;
      if (track.samples[i].frame != f + 1 || f <= s.rec.warmup_end) continue;
      // Only the change from staying to leaving between two consecutive frames matters.
      if (leaving_at(s, c, f) || !leaving_at(s, c, f + 1)) continue;
      if (!is_present(p) || !is_visible(p, s.rec.viewport)) continue;
      const std::optional<std::string> text = text_at(track, f + 1);
      // Short labels such as "OK" could match unrelated neighbours, so at least 8 bytes must
      // remain after trimming.
      if (text && base::trim_white_space(*text).size() >= 8) {
        if (const std::optional<std::size_t> d = copy_of(s, c, f, *text))
          s.findings.push_back({.kind = "remount", .subject = short_key(track.key), .frame = f + 1,
                                .detail = "\"" + first_characters(*text, 40) + "\" leaves as a copy mounts at " +
                                          short_key(s.rec.tracks[*d].key)});
      }
      // Stops at the first visible departure whether or not a copy was found, so a track yields at
      // most one finding.
      break;
    }
  }
}

void twice(PassState& s) {
  for (const ElementTrack& track : s.rec.tracks) {
    const std::size_t slash = track.key.rfind('/');
    const std::string_view last = slash == std::string::npos ? std::string_view(track.key)
                                                             : std::string_view(track.key).substr(slash + 1);
    // Only the last segment is tested, so elements nested inside a duplicate are not reported as
    // well.
    if (last.find("#dup") == std::string_view::npos) continue;
    const auto shown = std::ranges::find_if(track.samples, [](const TrackSample& x) {
      return x.opacity >= 0.25f && x.vis.w > 0 && x.vis.h > 0;
    });
    if (shown != track.samples.end())
      s.findings.push_back({.kind = "twice", .subject = short_key(track.key), .frame = shown->frame,
                            .detail = "a second element under its key"});
  }
}

void lands_unseen(PassState& s) {
  const std::uint64_t r = frames_of(1.5, s.rec.fps);
  std::unordered_map<std::size_t, std::uint64_t> verdicts;
  for (std::size_t t = 0; t < s.rec.tracks.size(); ++t) {
    const ElementTrack& track = s.rec.tracks[t];
    for (std::size_t i = 1; i < track.samples.size(); ++i) {
      const TrackSample& p = track.samples[i - 1];
      const TrackSample& x = track.samples[i];
      if (!in_plain_view(p) || !at_rest(p, x)) continue;
      if (!(p.opacity >= 0.25f) || !(p.flags & sample_flag::shown) || x.frame != p.frame + 1 ||
          ((p.flags | x.flags) & sample_flag::exiting))
        continue;
      // The box rested in the same place yet is no longer visible, and it must have travelled in
      // view within the last 1.5 seconds.
      if (is_visible(x, s.rec.viewport) || !travelled_in_view(s, track, i - 1, r)) continue;
      // Stored even when the finding below is held back, so a whole subtree hidden in one frame is
      // reported once, at its top. This needs parents to come before their children in the track
      // list, as verdicts fill in index order.
      verdicts[t] = x.frame;
      const auto parent = track.parent ? verdicts.find(*track.parent) : verdicts.end();
      if (parent == verdicts.end() || parent->second != x.frame)
        s.findings.push_back({.kind = "lands-unseen", .subject = short_key(track.key), .frame = x.frame,
                              .detail = "travelled in view, then its clip hid it where it rests"});
      break;
    }
  }
}

}  // namespace kelp::motion_gate::check
