/*
 * Asks a surface for its next texture and turns each failed answer into a counted statistic and a
 * pacing mode. An outdated or lost surface is configured and asked again until the retries run
 * out; the other failures return at once.
 */
#include "kelp/windows/acquire.h"

#include <cstdio>

namespace kelp::windows::surface {

pacing::NoFrame mode_of(TextureStatus status) {
  switch (status) {
    case TextureStatus::occluded: return pacing::NoFrame::occluded;
    case TextureStatus::timeout:
    // A validation failure shares the timeout path, so it is also counted as a timeout and does
    // not trigger a reconfiguration.
    case TextureStatus::validation: return pacing::NoFrame::timeout;
    case TextureStatus::outdated:
    case TextureStatus::lost: return pacing::NoFrame::outdated;
  }
  return pacing::NoFrame::timeout;
}

namespace {
void count(SurfaceStats& stats, pacing::NoFrame mode, Instant now) {
  switch (mode) {
    case pacing::NoFrame::occluded: ++stats.counters.occluded; break;
    case pacing::NoFrame::timeout: ++stats.counters.timeouts; break;
    default: ++stats.counters.outdated; break;
  }
  stats.report(now);
}

std::string refusal_line(const base::Error& error, const ConfigDescription& c) {
  return "kelp: a surface refused its configuration: " + error.full() + " (" + std::to_string(c.width) + "x" +
         std::to_string(c.height) + ", " + c.format + ", " + c.present_mode + ", " + c.alpha_mode + ")";
}
}  // namespace

Acquired acquire_frame(FrameSurface& surface, int retries, SurfaceStats& stats, const std::function<Instant()>& now) {
  while (true) {
    auto answer = surface.current_texture();
    if (auto* texture = std::get_if<std::unique_ptr<FrameTexture>>(&answer)) return std::move(*texture);
    const pacing::NoFrame mode = mode_of(std::get<TextureStatus>(answer));
    count(stats, mode, now());
    if (mode != pacing::NoFrame::outdated) return mode;
    if (auto configured = surface.configure(); !configured) {
      std::fprintf(stderr, "%s\n", refusal_line(configured.error(), surface.configuration()).c_str());
      return pacing::NoFrame::refused;
    }
    // Tested after configuring, so a spent budget still leaves the surface reconfigured for the
    // next call. With `retries` 1, two outdated answers in a row cost two counts and two
    // configurations before `outdated` is returned.
    if (retries <= 0) return pacing::NoFrame::outdated;
    --retries;
  }
}

}  // namespace kelp::windows::surface
