/*
 * Wraps the included shader words in an `UberShader` and builds a `Renderer` from it on the tests'
 * shared context.
 */
#include "kelp/render/testing/flat_renderer.h"

#include <cstdint>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::render::testing {
namespace {

const std::uint32_t vertex_words[] = {
#include <flat_uber_vs.spv.inc>
};
const std::uint32_t fragment_words[] = {
#include <flat_uber_fs.spv.inc>
};

}  // namespace

// The stages sit in two arrays, so the renderer makes a module for each.
UberShader flat_uber() {
  return UberShader{.vertex = vertex_words, .fragment = fragment_words, .vertex_entry = "main",
                    .fragment_entry = "main"};
}

std::unique_ptr<Renderer> flat_renderer(vk::TextureFormat format) {
  return std::make_unique<Renderer>(gpu::testing::context(), format, flat_uber());
}

}  // namespace kelp::render::testing
