#pragma once
// SipHash-1-3 under the zero key of a display list: its length in bytes, then its bytes.
// Frames whose lists hash alike share one picture.

#include <cstdint>
#include <span>

#include "kelp/draw/instance.h"

namespace kelp::motion_gate {

std::uint64_t siphash13(std::span<const std::uint8_t> bytes);
std::uint64_t instance_hash(std::span<const draw::Instance> instances);

}  // namespace kelp::motion_gate
