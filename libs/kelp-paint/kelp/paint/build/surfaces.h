#pragma once
// Placeholders the renderer fills from data of its own: the surface record of a video
// frame and the effect slot of the renderer's effect painter, and the backdrop-blur
// records and native material regions that look through to what lies behind a box.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp/paint/build/clip_math.h"
#include "kelp/draw/display_list.h"
#include "kelp/draw/effect_records.h"

namespace kelp::paint::build {

// The term a painted video adds to the frame's surface signature: its surface identity
// mixed with the generation of the frame it shows.
std::uint64_t surface_signature_term(std::uint64_t surface_id, std::uint64_t generation);

// The video player behind a surface, as the build drives it.
class VideoFrames {
 public:
  virtual ~VideoFrames() = default;
  struct Frame {
    std::uint64_t generation = 0;
    bool playing = false;
  };
  // Advances the surface's player to the frame's presentation; none without a player.
  virtual std::optional<Frame> paint_video(draw::NativeSurface& surface) = 0;
  // The player state a node that is not painted folds into the signature.
  virtual std::uint64_t player_state(std::uint64_t hash, const draw::NativeSurface& surface) = 0;
  virtual std::uint64_t identity(const draw::NativeSurface& surface) = 0;
};

struct SurfaceBox {
  Vec4 rect;  // x, y, width, height
  std::array<float, 4> signed_radii{};
  Vec4 clip = draw::CLIP_UNBOUNDED;
  std::array<float, 4> fades{};
  Vec4 fade_origin = draw::CLIP_UNBOUNDED;
  float paint_opacity = 1;
};

// The surface record of a video at stream position `position`.
draw::SurfaceRecord surface_record(const el::VideoSource& video, const SurfaceBox& box, std::size_t position);

// Appends the effect slot of `effect`; the index of the slot when it was wrapped in a
// layer for a translucent node.
std::optional<std::size_t> push_effect(std::vector<draw::Instance>& out, const el::EffectSpec& effect,
                                       std::uint32_t spring_node, const SurfaceBox& box, float geometry_scale);

// Backdrop blurs and material regions are limited per frame.
inline constexpr std::size_t frame_backdrop_limit = 4;
inline constexpr std::size_t frame_material_limit = 4;

// The material region of a box, none when its opacity leaves nothing to show.
std::optional<draw::MaterialRegion> material_region(const Vec4& rect, const std::array<float, 4>& radii,
                                                      std::uint64_t node, float opacity, std::uint8_t kind,
                                                      bool continuous);

}  // namespace kelp::paint::build
