#pragma once
// The per-frame plan of backdrop-blur records: which pyramid levels each of (at most four)
// records needs, the region it reads, the crossfade between the two coarsest levels, the
// pyramid's size and the per-pass uniform blocks (eight 256-byte slots per record).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/draw/instance.h"

namespace kelp::render::backdrop_blur {

inline constexpr std::array<float, 7> BLUR_LEVEL_RADII{1.58f, 4.53f, 9.62f, 19.51f, 39.15f, 78.36f, 156.2f};
inline constexpr std::size_t MAX_RECORDS = 4;
inline constexpr std::size_t LEVELS_BUFFER_SIZE = 8192;
inline constexpr std::size_t BLOCK_SIZE = 2048;
inline constexpr std::size_t SLOT_SIZE = 256;

struct Region {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Region&, const Region&) = default;
};

struct BackdropBlurPlan {
  Region region;
  std::uint32_t levels = 1;  // 1 to 6
  std::uint32_t instance = 0;
  float weight = 0;         // share of the coarsest level
  float sx = 0, sy = 0;     // region origin snapped to the coarsest level's texel
};

struct BackdropBlurRecord {
  Region region;
  std::uint32_t ordinal = 0;
  std::uint32_t levels = 1;
  float sx = 0, sy = 0;
  std::uint32_t instance = 0;
};

// The level count and crossfade of one radius (clamped to the table).
struct LevelChoice {
  std::uint32_t levels = 1;
  float weight = 0;
};
LevelChoice level_choice(float radius);

// The plan of one kind-13 record; none when its region is empty.
std::optional<BackdropBlurPlan> plan_record(const draw::Instance& record, std::uint32_t index, float frame_width,
                                            float frame_height);

// Pyramid texels (width, height) a plan needs: multiples of 64, at least 64.
std::array<std::uint32_t, 2> needed_size(const BackdropBlurPlan& plan);

// The pyramid size after a frame's plans: the current one clamped to [needed, maximum].
std::array<std::uint32_t, 2> pyramid_size(std::array<std::uint32_t, 2> current, std::array<std::uint32_t, 2> needed,
                                          std::uint32_t frame_width, std::uint32_t frame_height);

// One 64-byte uniform slot.
struct Level {
  float w[4] = {0, 0, 0, 0};
  float region[4] = {0, 0, 0, 0};
  float map[4] = {0, 0, 0, 0};
  float place[4] = {0, 0, 0, 0};
};
static_assert(sizeof(Level) == 64);

struct FramePlan {
  std::vector<BackdropBlurRecord> records;
  std::array<std::uint32_t, 2> pyramid{};  // size after planning
  std::vector<std::byte> uniforms;          // the bytes to upload (empty: no upload)
};

// Plans a frame's effect records (kinds 12 and 13, in stream order).
FramePlan plan_frame(std::span<const std::pair<std::uint32_t, draw::Instance>> effects, std::uint32_t frame_width,
                     std::uint32_t frame_height, std::array<std::uint32_t, 2> current_pyramid);

// The scissor of a pass at level L, in that level's texels: x, y, width, height.
std::array<std::uint32_t, 4> pass_scissor(const BackdropBlurRecord& record, std::uint32_t level,
                                          std::uint32_t level_width, std::uint32_t level_height);

}  // namespace kelp::render::backdrop_blur
