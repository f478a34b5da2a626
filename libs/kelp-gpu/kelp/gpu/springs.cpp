#include "kelp/gpu/springs.h"

#include <cmath>

#include "base/fatal.h"

namespace kelp::gpu {

std::array<float, 2> split_time(double seconds) {
  const double whole = std::floor(seconds);
  return {static_cast<float>(whole), static_cast<float>(seconds - whole)};
}

std::optional<SpringTrack> spring_track(const kelp_motion::Segment& segment, float goal) {
  using kelp_motion::Segment;
  SpringTrack t{.goal = goal};
  if (segment.kind == Segment::Rest) return t;
  const auto& c = segment.c;
  switch (segment.kind) {
    case Segment::Under:
      // value = goal + e(a cos + b sin), velocity = e(c cos + d sin), e = exp(-rate t)
      t = SpringTrack{.abcd = {c[0], c[1], c[2], c[3]}, .rates = {c[4], c[5]}, .kind = SpringKind::Under};
      break;
    case Segment::Critical:
      // value = goal + (a + b t) e, velocity = (c + d t) e
      t = SpringTrack{.abcd = {c[0], c[1], c[2], c[3]}, .rates = {c[4], 0}, .kind = SpringKind::Critical};
      break;
    case Segment::Over:
      // value = goal + a exp(c t) + b exp(d t): c and d are the slow and the fast root
      t = SpringTrack{.abcd = {c[0], c[1], c[2], c[3]}, .kind = SpringKind::Over};
      break;
    default:
      return std::nullopt;
  }
  t.goal = goal;
  const auto start = split_time(segment.start);
  t.start[0] = start[0];
  t.start[1] = start[1];
  t.duration = static_cast<float>(segment.end - segment.start);
  return t;
}

SettleTimes settle_times(std::span<const SpringNode> nodes) {
  SettleTimes out;
  for (const SpringNode& n : nodes) {
    double settle = 0;
    for (const SpringTrack* t : {&n.x, &n.y, &n.opacity}) {
      const double end = static_cast<double>(t->start[0]) + t->start[1] + t->duration;
      if (!std::isnan(end)) settle = std::fmax(settle, end);
    }
    out.nodes.push_back(settle);
    out.latest = std::fmax(out.latest, settle);
  }
  return out;
}

void check_springs(const GpuSprings& springs) {
  if (springs.nodes.empty() || springs.ids.empty()) {
    base::fatal("assertion failed: GPU springs need nodes and ids");
  }
  for (const std::uint32_t id : springs.ids) {
    if (id >= springs.nodes.size()) base::fatal("assertion failed: every spring id names a node");
  }
}

}  // namespace kelp::gpu
