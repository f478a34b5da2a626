#include "kelp/windows/surface/gpu_choice.h"

#include "kelp/render/warm.h"

namespace kelp::windows::surface {
namespace {

std::optional<ChosenGpu> own_context(const gpu::GpuContext& own,
                                     const std::shared_ptr<platform::PlatformWindow>& window) {
  auto made = platform::surface::create(own.instance, window);
  if (!made || !(*made)->can_present(*own.adapter)) return std::nullopt;
  return ChosenGpu{.context = own, .surface = std::move(*made)};
}

// The parked bundle when its device suits this surface (it presents here, and shows
// translucent pixels when they are wanted); else its objects go and a new device is
// made on its instance.
std::optional<ChosenGpu> parked_context(const std::shared_ptr<platform::PlatformWindow>& window, bool translucent) {
  std::optional<render::warm::Taken> taken = render::warm::take();
  if (!taken) return std::nullopt;
  auto made = platform::surface::create(taken->context.instance, window);
  if (!made) return std::nullopt;
  if (taken->context.suits(**made, 0, 0, translucent)) {
    return ChosenGpu{.context = std::move(taken->context),
                     .surface = std::move(*made),
                     .parked_renderer = std::move(taken->renderer),
                     .fresh = true};
  }
  const std::shared_ptr<gpu::vk::Instance> instance = taken->context.instance;
  taken.reset();
  auto context = gpu::init(instance, made->get(), 0, 0, translucent);
  if (!context || !(*made)->can_present(*context->adapter)) return std::nullopt;
  return ChosenGpu{.context = std::move(*context), .surface = std::move(*made), .fresh = true};
}

}  // namespace

std::expected<ChosenGpu, std::string> choose_gpu(const std::optional<gpu::GpuContext>& own,
                                                 const std::shared_ptr<platform::PlatformWindow>& window,
                                                 bool translucent) {
  if (own) {
    if (std::optional<ChosenGpu> chosen = own_context(*own, window)) return std::move(*chosen);
  }
  if (std::optional<ChosenGpu> chosen = parked_context(window, translucent)) return std::move(*chosen);
  const std::shared_ptr<gpu::vk::Instance> instance = gpu::shared();
  auto made = platform::surface::create(instance, window);
  if (!made) return std::unexpected(made.error());
  auto context = gpu::init(instance, made->get(), 0, 0, translucent);
  if (!context || !(*made)->can_present(*context->adapter)) return std::unexpected(std::string(kCannotPresent));
  return ChosenGpu{.context = std::move(*context), .surface = std::move(*made), .fresh = true};
}

}  // namespace kelp::windows::surface
