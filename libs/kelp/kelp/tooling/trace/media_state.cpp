/*
 * Collects snapshots of the video players found on a list of nodes, and turns a snapshot into a
 * JSON object. The first step keys each snapshot by its node's key path; the second writes null
 * for a number that is absent or not finite.
 */
#include "kelp/tooling/trace/media_state.h"

#include <cmath>

#include "kelp/commit/node_paint.h"

namespace kelp::tooling::trace {

namespace {

// With no default label, a compiler can warn when a new kind has no case here. A value outside the
// enumeration reads as failed.
const char* state_name(video::MediaStateKind k) {
  switch (k) {
    case video::MediaStateKind::Loading: return "loading";
    case video::MediaStateKind::Ready: return "ready";
    case video::MediaStateKind::Playing: return "playing";
    case video::MediaStateKind::Ended: return "ended";
    case video::MediaStateKind::Failed: return "failed";
  }
  return "failed";
}

// Seconds to three decimals, halves away from zero; null when not finite.
json::Value millis(double seconds) {
  // 1.23456 becomes 1234.56, then 1235, then 1.235. The finite check comes after this because the
  // multiplication itself can overflow.
  const double v = std::round(seconds * 1000.0) / 1000.0;
  if (!std::isfinite(v)) return nullptr;
  return v;
}

}  // namespace

json::Value media_state(const video::MediaSnapshot& s) {
  json::Value::Object o;
  o["kind"] = s.audio ? "audio" : "video";
  o["state"] = state_name(s.state.kind);
  o["time"] = millis(s.time);
  o["duration"] = s.duration ? millis(*s.duration) : json::Value(nullptr);
  o["size"] = s.size ? json::Value(json::Value::Array{json::Value(std::uint64_t{(*s.size)[0]}),
                                                      json::Value(std::uint64_t{(*s.size)[1]})})
                     : json::Value(nullptr);
  // JSON has no way to write NaN or infinity as a number.
  o["rate"] = std::isfinite(s.rate) ? json::Value(static_cast<double>(s.rate)) : json::Value(nullptr);
  o["looping"] = s.looping;
  o["muted"] = s.muted;
  // The error key is present only in the failed state, so readers must not expect it elsewhere.
  if (s.state.kind == video::MediaStateKind::Failed) o["error"] = s.state.message;
  return o;
}

std::map<std::string, video::MediaSnapshot> media_snapshots(std::span<const commit::FlatNode> nodes) {
  std::map<std::string, video::MediaSnapshot> out;
  for (const commit::FlatNode& n : nodes) {
    const el::Decoration* d = commit::paint_of(n).decoration.get();
    // Each pointer is tested before the next is followed; a node without a video surface gets no
    // entry.
    if (!d || !d->video || !d->video->surface) continue;
    // The shared pointer keeps the player alive while its snapshot is taken. If two nodes share a
    // key path, the later one replaces the earlier.
    if (const std::shared_ptr<video::Player> player = d->video->surface->current()) out[n.key_path] = player->snapshot();
  }
  return out;
}

}  // namespace kelp::tooling::trace
