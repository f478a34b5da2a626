#pragma once
// The CRTC that drives a RandR output, asked of the X server named by the
// environment on a connection of its own that the call opens and closes.

#include <cstdint>
#include <optional>

namespace kelp::platform::x11 {

// The output's CRTC; none when the output is not driven by one, or when the
// server cannot be reached or does not know the output.
std::optional<std::uint32_t> output_crtc(std::uint32_t output);

}  // namespace kelp::platform::x11
