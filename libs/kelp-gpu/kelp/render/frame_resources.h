#pragma once
// What travels beside the display list into frame preparation: the text system's glyph
// atlas (its pages' pixels and dirty rows) and the cached layers the renderer holds.

#include <cstdint>
#include <unordered_map>

#include "kelp/text/atlas.h"

namespace kelp::render {

struct FrameResources {
  // The atlas of the thread that paints; preparation takes and clears its pages' dirty rows.
  text::GlyphAtlas* atlas = nullptr;
  // Cache key to content key of every cached layer the renderer holds after preparation.
  std::unordered_map<std::uint64_t, std::uint64_t> retained_layers;
};

}  // namespace kelp::render
