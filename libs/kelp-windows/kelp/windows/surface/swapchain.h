#pragma once
// A window's GPU surface: the platform's Vulkan surface and its swapchain.
// Frames are drawn straight into the acquired swapchain image when the
// renderer draws in the image's own format; otherwise (an sRGB image whose
// plain twin the surface does not offer) into a render target of the
// window's size that is copied into the image just before it is presented.
// A software GPU presents an X11 window by writing it 24 bits deep, which a
// window with an alpha channel refuses: such a window gets no swapchain, and
// its frames are read back and put into it by the X server's image request.
// It also writes the whole window with every present: a frame that changed
// only some rectangles of another X11 window has those read back from its
// image and put, and the image stays acquired, holding the frame, for the next.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <vulkan/vulkan.h>

#include "base/error.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/surface.h"
#include "kelp/gpu/vk/format.h"
#include "kelp/platform/vulkan_surface.h"
#include "kelp/platform/x11/frame_put.h"
#include "kelp/render/image_ages.h"
#include "kelp/windows/acquire.h"

namespace kelp::windows::surface {

// The surface's configuration.
struct Configuration {
  VkImageUsageFlags usage = 0;
  VkSurfaceFormatKHR format{};
  // Rendering goes through the format's non-sRGB counterpart.
  bool linear = false;
  VkPresentModeKHR present_mode = VK_PRESENT_MODE_FIFO_KHR;
  std::uint32_t frame_latency = 2;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
};

// The format a frame is rendered in: the surface format, or its non-sRGB
// counterpart with linear output; none for a format the renderer cannot draw.
std::optional<gpu::vk::TextureFormat> render_format(const Configuration& config);

// The preferred composite alpha mode: pre-multiplied, else post-multiplied,
// else inherit; none when the surface offers only opaque.
std::optional<gpu::AlphaMode> preferred_alpha(VkCompositeAlphaFlagsKHR offered);

// The Vulkan composite alpha bit of a mode, and back (an unknown bit reads as opaque).
VkCompositeAlphaFlagBitsKHR composite_alpha(gpu::AlphaMode mode);
gpu::AlphaMode alpha_mode_of(VkCompositeAlphaFlagBitsKHR bit);

// Picks the configuration from what the surface offers.
struct Offer {
  VkSurfaceCapabilitiesKHR capabilities{};
  std::vector<VkSurfaceFormatKHR> formats;
};
std::optional<Configuration> configuration_for(const Offer& offer, std::uint32_t width, std::uint32_t height,
                                               bool linear);

class Swapchain;

// An acquired swapchain image.
class SwapchainTexture final : public FrameTexture {
 public:
  SwapchainTexture(std::uint32_t index, bool suboptimal) : index(index), suboptimal(suboptimal) {}
  std::uint32_t index;
  bool suboptimal;
};

class Swapchain final : public FrameSurface, public gpu::Surface {
 public:
  // `surface` was made on `context`'s instance.
  Swapchain(gpu::GpuContext context, std::unique_ptr<platform::VulkanSurface> surface);
  ~Swapchain() override;
  Swapchain(const Swapchain&) = delete;
  Swapchain& operator=(const Swapchain&) = delete;

  // What the surface offers with the context's adapter; none when it offers nothing.
  std::optional<Offer> offer() const;
  void set_configuration(Configuration config) { config_ = config; }
  const Configuration& config() const { return config_; }

  // Raises each dimension to at least 1; false when both equal the configured
  // ones, otherwise reconfigures and answers true.
  bool resize(std::uint32_t width, std::uint32_t height);

  // FrameSurface.
  std::variant<std::unique_ptr<FrameTexture>, TextureStatus> current_texture() override;
  std::expected<void, base::Error> configure() override;
  ConfigDescription configuration() const override;

  // gpu::Surface.
  bool can_present(const gpu::vk::Adapter& adapter) const override;
  std::vector<gpu::AlphaMode> alpha_modes(const gpu::vk::Adapter& adapter) const override;

  // Copies `source` (a texture of the configured size) into the acquired image
  // and presents it, telling the display server that `damage` changed since the
  // frame presented before; false when the copy or the present failed.
  bool present(const SwapchainTexture& image, const std::shared_ptr<gpu::vk::Texture>& source,
               const render::Damage& damage = render::Damage::everything());

  // Whether frames are drawn straight into the images.
  bool draws_directly() const { return !views_.empty(); }
  // The acquired image as a render target, moved into the layout the
  // renderer draws in; none when frames go through a copy or the move could
  // not be submitted.
  std::shared_ptr<gpu::vk::TextureView> begin_direct(const SwapchainTexture& image);
  // What the acquired image must have drawn for a frame that changes `damage`
  // against the frame presented last: the image keeps the frame last drawn into it.
  render::Damage region_for(const SwapchainTexture& image, const render::Damage& damage) const;
  // Presents an image the frame was drawn into, telling the display server that
  // `damage` changed; false when the present failed.
  bool present_direct(const SwapchainTexture& image, const render::Damage& damage = render::Damage::everything());

  // Lets the swapchain and its images go while the surface stays; the next
  // frame finds none and configures a new one. A window that hides does so:
  // a compositor never answers the last frame of a surface it no longer
  // shows, and a swapchain presenting in order would wait for that answer
  // before the first frame of the window shown again, for ever.
  void release() { release_swapchain(); }

  std::uint64_t presents() const { return presents_; }
  // Frames that reached the screen through a copy.
  std::uint64_t copies() const { return copies_; }
  const gpu::GpuContext& context() const { return context_; }

 private:
  void release_swapchain();
  void make_views();
  // Submits one layout move of image `index` after every earlier command.
  bool move_layout(std::uint32_t index, VkImageLayout from, VkImageLayout to);
  // Reads `source` back and puts it into the window; false when that failed.
  bool put_frame(const std::shared_ptr<gpu::vk::Texture>& source);
  // Queues the present of image `index` with the rectangles of `damage`; false when it failed.
  bool queue_present(std::uint32_t index, const render::Damage& damage);
  // Whether a frame that changes `damage` reaches the window by putting its rectangles.
  bool puts_rectangles(const render::Damage& damage) const;
  // Reads the rectangles of `damage` back from image `index` and puts them; false when that failed.
  bool put_rectangles(std::uint32_t index, const render::Damage& damage);

  gpu::GpuContext context_;
  std::unique_ptr<platform::VulkanSurface> surface_;
  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  std::vector<VkImage> images_;
  std::vector<std::shared_ptr<gpu::vk::TextureView>> views_;  // empty: frames arrive by copy
  VkFence acquired_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  Configuration config_;
  std::uint64_t presents_ = 0;
  std::uint64_t copies_ = 0;
  // What each image holds, and which images were presented (and so keep their frame).
  render::ImageAges ages_;
  std::vector<VkImageLayout> layouts_;
  // The screen shows the frame presented last, so the next present may name what it changed.
  bool screen_known_ = false;
  // With frames put by the X server: how, and the buffer a frame is read back into.
  std::optional<platform::x11::FramePut> put_;
  std::shared_ptr<gpu::vk::Buffer> readback_;
  // A software GPU's X11 window: how its changed rectangles are put, the buffer
  // they are read back into, and the image held acquired since they came from it.
  std::optional<platform::x11::FramePut> rectangle_put_;
  std::shared_ptr<gpu::vk::Buffer> rectangles_;
  std::optional<std::uint32_t> held_;
};

}  // namespace kelp::windows::surface
