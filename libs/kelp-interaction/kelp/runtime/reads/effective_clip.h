#pragma once
// The clip of a node in window space: its paint clip, mapped out of the turned layer it
// is painted in and cut by that layer's clip. Device pixels.

#include <cstddef>
#include <optional>
#include <span>

#include "kelp/draw/instance.h"
#include "kelp/runtime/reads/paint_entry.h"
#include "kelp/runtime/reads/turn.h"

namespace kelp::runtime {

draw::Vec4 effective_clip_rect(std::optional<std::size_t> node, std::span<const PaintEntry> entries,
                                 std::span<const TurnedLayer> layers);

}  // namespace kelp::runtime
