#pragma once
// A renderer on the tests' GPU context drawing with the flat stand-in of the uber
// shader: rectangles in their fill colour clipped to their clip rectangle, layers
// composited texel by texel.

#include <memory>

#include "kelp/render/renderer.h"

namespace kelp::render::testing {

UberShader flat_uber();
std::unique_ptr<Renderer> flat_renderer(vk::TextureFormat format);

}  // namespace kelp::render::testing
