#include "kelp/gpu/shaders/spirv.h"

#include <gtest/gtest.h>

namespace kelp::gpu::shaders {
namespace {

TEST(Spirv, BothStagesAreEmbeddedModules) {
  for (auto words : {uber_vertex_spirv(), uber_fragment_spirv()}) {
    ASSERT_GT(words.size(), 5u);
    EXPECT_EQ(words[0], 0x07230203u);  // the SPIR-V magic number
  }
}

}  // namespace
}  // namespace kelp::gpu::shaders
