/*
 * Checks the wording of a surface description and the order in which an overlay prefers alpha
 * modes. The second test also captures standard error, because the opaque fallback has to announce
 * itself and the transparent choices have to stay silent.
 */
#include "kelp/windows/overlay/surface_description.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::windows::overlay {
namespace {

TEST(OverlaySurfaceDescription, NamesBackendAdapterAlphaAndFormat) {
  // This adapter name has parentheses and a comma of its own, which must come through unchanged
  // ahead of the device type's parentheses.
  EXPECT_EQ(surface_description("Vulkan", "llvmpipe (LLVM 15.0.6, 256 bits)", gpu::vk::DeviceType::Cpu,
                                gpu::AlphaMode::PreMultiplied, gpu::vk::TextureFormat::Bgra8UnormSrgb),
            "Vulkan on llvmpipe (LLVM 15.0.6, 256 bits) (Cpu), PreMultiplied, Bgra8UnormSrgb");
}

TEST(OverlaySurfaceDescription, TheOverlayIsTransparentWhereverTheSurfaceAllows) {
  struct Case {
    const char* name;
    VkCompositeAlphaFlagsKHR offered;
    gpu::AlphaMode expected;
    std::string notice;
  };
  // The first three masks each offer a less preferred mode beside the expected one, so they test
  // the order and not just that a mode is recognised.
  const std::vector<Case> cases = {
      {"pre-multiplied first", VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR |
                                   VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR,
       gpu::AlphaMode::PreMultiplied, ""},
      {"then post-multiplied", VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
       gpu::AlphaMode::PostMultiplied, ""},
      {"then inherit", VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
       gpu::AlphaMode::Inherit, ""},
      {"opaque only", VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, gpu::AlphaMode::Opaque,
       "transparency unavailable for overlay Talvo; drawing it opaque\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(overlay_alpha(c.offered, "Talvo"), c.expected) << c.name;
    // An empty notice is a check too: it fails if anything was printed although a transparent mode
    // was found.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.notice) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
