#pragma once
// The painted look of every animated element of one frame, as a table the motion checks
// of the tooling compare from frame to frame (fades that snap, colours that flash,
// content that swaps). It draws nothing: it reads the frame's flat nodes, their paint
// records and the window's motion store and scene.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "kelp/el/color.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::paint_probe {

// Colours are straight (not premultiplied) red, green, blue, alpha.
struct PaintSample {
  // The two words a shared pixel buffer reads when its contents change; elements hold
  // no such buffer, so this stays empty.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> pixels;
  el::Color fill;   // the state overlay composited over it, alpha × effective opacity
  el::Color border;
  el::Color text;
  el::Color shadow;  // the first outer shadow
  el::Color gradient_start;
  el::Color outline;  // not multiplied by the opacity
  el::Color gradient_end;
  float hover = 0;
  float press = 0;
  std::uint32_t region_present = 0;  // the decoration names a native material
  std::array<float, 4> region{};     // the box that material covers: x, y, width, height in points
  float scene_value = 0;             // the opacity the scene resolved for the node
  float border_width = 0;
  std::uint32_t node_value = 0;  // the exit epoch of the node's scene entry
  std::uint32_t decoration_value = 0;  // the number of shadows of the decoration
  float shadow_extent = 0;
  std::uint32_t index = 0;  // in the flat node list
  std::uint16_t flags = 0;  // decoration flags of the node and its ancestors, or-ed
  std::uint16_t marker_flags = 0;
  std::uint8_t node_byte = 0;  // the node's inert flag
  float radius = 0;         // the largest corner as painted, points
  float blur = 0;           // the blur over the whole element as painted, points
  float backdrop_blur = 0;  // points
  std::optional<std::array<float, 4>> effect;  // the parameters of the element's effect
  bool instant = false;     // the element changes without animation
  bool operator==(const PaintSample&) const = default;
};

// Decoration flag bits.
namespace flag {
inline constexpr std::uint16_t clip = 1, cache_root = 2, group_fade = 4, landing_hold = 8, help = 16,
                               border_in_layout = 32, per_side = 64, tint_set = 128;
}

struct SampleKey {
  std::string key_path;
  bool exiting = false;
  bool operator==(const SampleKey&) const = default;
};

struct SampleKeyHash {
  std::size_t operator()(const SampleKey& k) const {
    return std::hash<std::string>{}(k.key_path) ^ (k.exiting ? 0x9e3779b97f4a7c15ull : 0);
  }
};

using Samples = std::unordered_map<SampleKey, PaintSample, SampleKeyHash>;

// One sample for every node the scene knows, under its key path and whether it leaves.
Samples probe(const runtime::Runtime& rt);

}  // namespace kelp::paint_probe
