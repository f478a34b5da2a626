#pragma once
// The renderer's side of cached layers, read from the stream alone: which layers a
// frame closed as cached, whether each was placed from its texture (its opening record
// followed at once by the scope end), and the texture table the renderer leaves after
// preparing the frame.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "kelp/draw/display_list.h"
#include "kelp/draw/effect_records.h"
#include "kelp/draw/instance.h"

namespace kelp::paint::testing {

struct ClosedLayer {
  std::size_t opening = 0;
  std::uint64_t cache_key = 0;
  std::uint64_t content_key = 0;
  bool placed = false;
};

inline std::vector<ClosedLayer> closed_layers(std::span<const draw::Instance> stream) {
  constexpr int composite = static_cast<int>(draw::InstanceKind::Layer);
  constexpr int scope_end = static_cast<int>(draw::InstanceKind::ScopeEnd);
  std::vector<ClosedLayer> out;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const draw::Instance& in = stream[i];
    if (draw::kind_of(in) != composite || in.params.w != 1) continue;
    out.push_back({.opening = i,
                   .cache_key = draw::key_of_quarters(in.radii),
                   .content_key = draw::key_of_quarters(in.uv),
                   .placed = i + 1 < stream.size() && draw::kind_of(stream[i + 1]) == scope_end});
  }
  return out;
}

// The textures the renderer holds once it prepared `stream`.
inline void keep_textures(std::span<const draw::Instance> stream,
                          std::unordered_map<std::uint64_t, std::uint64_t>& retained) {
  retained.clear();
  for (const ClosedLayer& l : closed_layers(stream)) retained[l.cache_key] = l.content_key;
}

}  // namespace kelp::paint::testing
