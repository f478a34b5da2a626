#pragma once
// A contact sheet of the frames around one frame: each frame's picture at a quarter of the
// window's size, side by side, with the rects of the selected elements outlined.

#include <cstdint>
#include <string_view>

#include "kelp/motion_gate/recording.h"
#include "kelp/pixels/image_decode.h"

namespace kelp::motion_gate::check::evidence {

pixels::RgbaImage sheet(const MotionRecording& rec, std::uint64_t centre, std::string_view selector);

}  // namespace kelp::motion_gate::check::evidence
