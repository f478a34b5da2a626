#pragma once
// A snapshot cut to one region: the element named by "--crop KEY" found in
// the snapped frame or the --crop rectangles, in device pixels, and the cut itself.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "kelp/tooling/strip.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::tooling::crop {

// The snapshot's region: the element named by the crop key (its key or key
// path; on the playground's stage in a playground run unless the whole window
// is asked for), else the box covering the --crop rectangles, else the
// playground's stage, in whole device pixels covering its rectangle at
// `scale` and cut to the frame. None: the whole frame. The message ends the run.
std::expected<std::optional<strip::PixelRect>, std::string> resolve(const window_state::WindowState& rt,
                                                                    const ToolingArgs& options, std::uint32_t width,
                                                                    std::uint32_t height, float scale);

// The rectangle's pixels, rows top to bottom. It must lie inside the frame
// and hold pixels: anything else is a broken calling contract.
std::vector<std::uint8_t> crop_pixels(const std::vector<std::uint8_t>& frame, std::uint32_t frame_width,
                                      const strip::PixelRect& r);

}  // namespace kelp::tooling::crop
