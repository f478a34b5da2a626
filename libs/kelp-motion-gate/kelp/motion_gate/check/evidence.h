#pragma once
// A contact sheet of the frames around one frame: the window at a quarter of its size, one
// column per frame, every element outlined (the selected ones in red), a marker over the
// asked-for frame, and under each frame swatches of the selected element's colours.

#include <cstdint>
#include <string_view>

#include "kelp/motion_gate/recording.h"
#include "kelp/pixels/image_decode.h"

namespace kelp::motion_gate::check::evidence {

// Opaque pixels (alpha 255 throughout) for the PNG writer.
pixels::RgbaImage sheet(const MotionRecording& rec, std::uint64_t centre, std::string_view selector);

}  // namespace kelp::motion_gate::check::evidence
