#pragma once
// Which kinds a frame draws into which target: straight into the frame's own, or into
// the layer targets (all of one format). Each target format compiles a pipeline per kind
// it draws, and on a software driver each pipeline keeps megabytes of compiled code, so
// a frame whose layers draw fewer kinds than the frame around them asks only for those.

#include <cstdint>
#include <span>

#include "kelp/render/renderer.h"

namespace kelp::render {

struct TargetKinds {
  std::uint32_t frame = 0;   // bit k: kind k is drawn into the frame's target
  std::uint32_t layers = 0;  // bit k: kind k is drawn into a layer target
  bool nested = false;       // a layer is composited into another
  friend bool operator==(const TargetKinds&, const TargetKinds&) = default;
};

// `runs` cover the stream in order; `layers` in stream order, a nested one inside its
// parent. Runs the every-kind pipeline draws count for no kind.
TargetKinds target_kinds(std::span<const KindRun> runs, std::span<const LayerInside> layers);

}  // namespace kelp::render
