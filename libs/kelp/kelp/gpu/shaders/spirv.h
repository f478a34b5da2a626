#pragma once
// The SPIR-V of kelp's shaders, compiled from the GLSL in this folder at build time.
// GLSL has one entry point per stage, so the uber module is two SPIR-V modules: the
// vertex stage (entry vs, reached through main) and the fragment stage (entry fs).

#include <cstdint>
#include <span>

namespace kelp::gpu::shaders {

std::span<const std::uint32_t> uber_vertex_spirv();
std::span<const std::uint32_t> uber_fragment_spirv();

}  // namespace kelp::gpu::shaders
