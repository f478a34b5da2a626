#pragma once
// A text dump of element tracks for reading a recording by hand: per selected element its
// key path, then one line per sample with its geometry, opacity, scale, flags and the
// painted properties it shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate {

// Every track whose key contains `selector` (empty: every track), with the samples of the
// frames in [from, to); no `to` runs to the end.
std::string dump_tracks(const MotionRecording& rec, std::string_view selector, std::uint64_t from,
                        std::optional<std::uint64_t> to);

}  // namespace kelp::motion_gate
