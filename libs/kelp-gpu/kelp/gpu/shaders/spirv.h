#pragma once
// The SPIR-V of kelp's shaders, compiled from the GLSL in this folder at build time.
// GLSL has one entry point per stage, so the uber module is two SPIR-V modules: the
// vertex stage with its entry point "vs" and the fragment stage with "fs" (GLSL calls
// every entry main; the modules are renamed once when first asked for).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelp::gpu::shaders {

std::span<const std::uint32_t> uber_vertex_spirv();
std::span<const std::uint32_t> uber_fragment_spirv();
// The vertex stage with GPU springs, entry point "vs_springs".
std::span<const std::uint32_t> uber_springs_vertex_spirv();
// The stages compiled for one kind, entry points "vs" and "fs": empty for a kind that
// has no pipeline of its own (scope ends, effect slots, backdrop records, gradients,
// ANY_KIND).
std::span<const std::uint32_t> uber_kind_vertex_spirv(int kind);
std::span<const std::uint32_t> uber_kind_fragment_spirv(int kind);

// The stages as glslc made them, entry points named main.
std::span<const std::uint32_t> compiled_uber_vertex();
std::span<const std::uint32_t> compiled_uber_fragment();

// The module with its (single) entry point renamed; unchanged when it has none.
std::vector<std::uint32_t> with_entry_name(std::span<const std::uint32_t> module, std::string_view name);

}  // namespace kelp::gpu::shaders
