/*
 * Plans backdrop blurs for a frame on the CPU: which part of the target each one reads, how deep
 * its blur goes, and the uniform bytes for its passes. plan_frame turns the blur records among the
 * effects into plans, settles one pyramid size that fits them all, and only then writes the
 * uniforms, since their coordinates are fractions of that size. pass_scissor later takes a
 * finished record and bounds the drawing at one level. Regions and origins are in target pixels; a
 * texel of level 0 spans two of them, and each further level doubles that.
 */
#include "kelp/render/backdrop_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelp::render::backdrop_blur {
namespace {

std::uint32_t round_up_64(float v) { return static_cast<std::uint32_t>(std::ceil(v / 64.0f)) * 64; }

// The pyramid spans 2 * pw by 2 * ph target pixels from (sx, sy), so region is divided by that:
// with pw 64, sx 16 and x0 21, the left edge is 5/128.
Level level(float w, const Region& r, float sx, float sy, float pw, float ph) {
  return Level{.w = {w, 0, 0, 0},
               .region = {(r.x0 - sx) / (2 * pw), (r.y0 - sy) / (2 * ph), (r.x1 - sx) / (2 * pw), (r.y1 - sy) / (2 * ph)},
               .map = {1, 1, 0, 0},
               .place = {sx, sy, 2 * pw, 2 * ph}};
}

}  // namespace

// Picks the first level count whose table radius reaches the asked one, and how far the radius
// lies between the two neighbours. Were these 4 and 8, a radius of 6 would give (36 - 16) / (64 -
// 16), about 0.42. Radii beyond the table are clamped to its ends.
LevelChoice level_choice(float radius) {
  const float r = std::clamp(radius, BLUR_LEVEL_RADII[0], BLUR_LEVEL_RADII[6]);
  std::uint32_t levels = 6;
  for (std::uint32_t i = 1; i <= 5; ++i) {
    if (r <= BLUR_LEVEL_RADII[i]) {
      levels = i;
      break;
    }
  }
  // The radii combine as variances.
  const float a = BLUR_LEVEL_RADII[levels - 1], b = BLUR_LEVEL_RADII[levels];
  return {levels, std::clamp((r * r - a * a) / (b * b - a * a), 0.0f, 1.0f)};
}

std::optional<BackdropBlurPlan> plan_record(const draw::Instance& record, std::uint32_t index, float tw, float th) {
  const LevelChoice choice = level_choice(record.params.x);
  const float pad = std::min(record.params.x, BLUR_LEVEL_RADII[choice.levels]) * 3 + 2;
  const draw::Vec4& r = record.rect;
  const Region region{std::max(r.x - pad, 0.0f), std::max(r.y - pad, 0.0f), std::min(r.x + r.z + pad, tw),
                      std::min(r.y + r.w + pad, th)};
  // Nothing of the padded rectangle lies on the target. Written negated so that a NaN coordinate
  // ends here too.
  if (!(region.x1 > region.x0) || !(region.y1 > region.y0)) return std::nullopt;
  // The origin is snapped down to a whole texel of the deepest level, so the texels keep their
  // place on the target while the region moves: with 2 levels the scale is 8, and an x0 of 21
  // gives 16.
  const float scale = std::ldexp(1.0f, static_cast<int>(choice.levels) + 1);
  return BackdropBlurPlan{.region = region,
                          .levels = choice.levels,
                          .instance = index,
                          .weight = choice.weight,
                          .sx = std::floor(region.x0 / scale) * scale,
                          .sy = std::floor(region.y0 / scale) * scale};
}

std::array<std::uint32_t, 2> needed_size(const BackdropBlurPlan& p) {
  return {std::max(round_up_64(std::ceil((p.region.x1 - p.sx) / 2)), 64u),
          std::max(round_up_64(std::ceil((p.region.y1 - p.sy) / 2)), 64u)};
}

std::array<std::uint32_t, 2> pyramid_size(std::array<std::uint32_t, 2> current, std::array<std::uint32_t, 2> needed,
                                          std::uint32_t fw, std::uint32_t fh) {
  const std::array<std::uint32_t, 2> maximum{round_up_64(std::ceil(static_cast<float>(fw) / 2)) + 64,
                                             round_up_64(std::ceil(static_cast<float>(fh) / 2)) + 64};
  // A size that already fits is kept, so it need not change from frame to frame. For a target 1920
  // wide the maximum is 1024: with 192 needed, 512 stays and 2048 drops to 1024. The inner max
  // keeps clamp's bounds in order, which it requires.
  return {std::clamp(current[0], needed[0], std::max(needed[0], maximum[0])),
          std::clamp(current[1], needed[1], std::max(needed[1], maximum[1]))};
}

FramePlan plan_frame(std::span<const std::pair<std::uint32_t, draw::Instance>> effects, std::uint32_t fw, std::uint32_t fh,
                     std::array<std::uint32_t, 2> current) {
  FramePlan out;
  out.pyramid = current;
  std::vector<BackdropBlurPlan> plans;
  std::array<std::uint32_t, 2> needed{64, 64};
  std::size_t examined = 0;
  for (const auto& [index, record] : effects) {
    if (static_cast<int>(record.params.y) != static_cast<int>(draw::InstanceKind::BackdropBlur)) continue;
    if (examined++ == MAX_RECORDS) break;
    const auto plan = plan_record(record, index, static_cast<float>(fw), static_cast<float>(fh));
    if (!plan) continue;  // still counts toward the four
    const auto n = needed_size(*plan);
    needed = {std::max(needed[0], n[0]), std::max(needed[1], n[1])};
    plans.push_back(*plan);
  }
  if (plans.empty()) return out;
  out.pyramid = pyramid_size(current, needed, fw, fh);
  const float pw = static_cast<float>(out.pyramid[0]), ph = static_cast<float>(out.pyramid[1]);
  const float tw = static_cast<float>(fw), th = static_cast<float>(fh);
  std::vector<std::byte> area(LEVELS_BUFFER_SIZE, std::byte{0});
  for (std::size_t n = 0; n < plans.size(); ++n) {
    const BackdropBlurPlan& p = plans[n];
    const Region& r = p.region;
    auto put = [&](std::size_t slot, const Level& l) {
      std::memcpy(area.data() + n * BLOCK_SIZE + slot * SLOT_SIZE, &l, sizeof l);
    };
    // Only the deepest level in use takes the fractional weight; the others count in full.
    for (std::uint32_t k = 0; k < 7; ++k) put(k, level(k == p.levels - 1 ? p.weight : 1.0f, r, p.sx, p.sy, pw, ph));
    // The last slot is measured against the target instead of the pyramid: map turns a target
    // coordinate's scale and offset over to the pyramid's extent.
    put(7, Level{.w = {1, 0, 0, 0},
                 .region = {r.x0 / tw, r.y0 / th, r.x1 / tw, r.y1 / th},
                 .map = {2 * pw / tw, 2 * ph / th, p.sx / tw, p.sy / th},
                 .place = {p.sx, p.sy, 2 * pw, 2 * ph}});
    out.records.push_back({.region = r,
                           .ordinal = static_cast<std::uint32_t>(n),
                           .levels = p.levels,
                           .sx = p.sx,
                           .sy = p.sy,
                           .instance = p.instance});
  }
  // One block per record, in ordinal order.
  area.resize(out.records.size() * BLOCK_SIZE);
  out.uniforms = std::move(area);
  return out;
}

// Gives x, y, width and height in texels of the level, two texels wider on each side and cut to
// the level's size. For level 1 a texel is 4 pixels: a region from 21 to 61 with origin 16 starts
// at 1 - 2, so 0, and ends at 12 + 2 = 14. The extent is at least 1; lw and lh must not be 0.
std::array<std::uint32_t, 4> pass_scissor(const BackdropBlurRecord& rec, std::uint32_t level, std::uint32_t lw,
                                          std::uint32_t lh) {
  const float texel = std::ldexp(1.0f, static_cast<int>(level) + 1);
  auto span = [&](float lo, float hi, float origin, std::uint32_t size) {
    const std::int64_t start = std::min<std::int64_t>(
        std::max<std::int64_t>(static_cast<std::int64_t>(std::floor((lo - origin) / texel)) - 2, 0),
        static_cast<std::int64_t>(size) - 1);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil((hi - origin) / texel)) + 2, size);
    return std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(start),
                                        static_cast<std::uint32_t>(std::max<std::int64_t>(end - start, 1))};
  };
  const auto x = span(rec.region.x0, rec.region.x1, rec.sx, lw);
  const auto y = span(rec.region.y0, rec.region.y1, rec.sy, lh);
  return {x[0], y[0], x[1], y[1]};
}

}  // namespace kelp::render::backdrop_blur
