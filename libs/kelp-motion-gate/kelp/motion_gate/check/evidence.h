#pragma once
// A contact sheet of the frames around one frame: the window at a quarter of its size, one
// column per frame, every element outlined (the selected ones in red), a marker over the
// asked-for frame, and under each frame swatches of the selected element's colours.

#include <cstdint>
#include <string_view>

#include "kelp/motion_gate/recording.h"
#include "kelp/pixels/png_encode.h"

namespace kelp::motion_gate::check::evidence {

// An 8-bit RGB picture for the PNG writer.
pixels::RgbImage sheet(const MotionRecording& rec, std::uint64_t centre, std::string_view selector);

}  // namespace kelp::motion_gate::check::evidence
