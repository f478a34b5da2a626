/*
 * Candidate contexts are tried in turn until one has an adapter that can present to the window.
 * Each attempt makes a surface on the candidate's own instance, because a Vulkan surface belongs
 * to the instance that made it, and the surface that passed leaves with the context. An attempt
 * that fails returns nullopt and its cause is dropped; only the last step, a new device, reports
 * an error.
 */
#include "kelp/windows/surface/gpu_choice.h"

#include "kelp/render/warm.h"

namespace kelp::windows::surface {
namespace {

// A context already made, when its adapter can present to a surface made on its instance.
std::optional<ChosenGpu> presenting(const gpu::GpuContext& context, GpuShare share,
                                    const std::shared_ptr<platform::PlatformWindow>& window, GpuSource source) {
  auto made = platform::surface::create(context.instance, window);
  if (!made || !(*made)->can_present(*context.adapter)) return std::nullopt;
  return ChosenGpu{.context = context, .share = std::move(share), .surface = std::move(*made), .source = source};
}

std::optional<ChosenGpu> shared_context(const std::shared_ptr<platform::PlatformWindow>& window) {
  // The context is copied before the share moves: arguments are evaluated in no set order, so
  // `*share` beside `std::move(share)` in one call could read an emptied share.
  GpuShare share = gpu::shared_context();
  if (!share) return std::nullopt;
  const gpu::GpuContext context = *share;
  return presenting(context, std::move(share), window, GpuSource::shared);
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
    // Shared before the initializer below, whose first member moves the context out of the bundle.
    GpuShare share = gpu::share(taken->context);
    return ChosenGpu{.context = std::move(taken->context),
                     .share = std::move(share),
                     .surface = std::move(*made),
                     .parked_renderer = std::move(taken->renderer),
                     .source = GpuSource::parked};
  }
  // This copy keeps the instance alive past the reset, since the surface just made still depends
  // on it.
  const std::shared_ptr<gpu::vk::Instance> instance = taken->context.instance;
  taken.reset();
  auto context = gpu::init(instance, made->get(), 0, 0, translucent);
  // `translucent` only steers `init`; a device that can present is accepted without asking `suits`
  // again.
  if (!context || !(*made)->can_present(*context->adapter)) return std::nullopt;
  GpuShare share = gpu::share(*context);
  return ChosenGpu{.context = std::move(*context), .share = std::move(share), .surface = std::move(*made),
                   .source = GpuSource::made};
}

}  // namespace

// With no usable own context, `shared_first` tries shared, parked, new, and `parked_first` tries
// parked, shared, new. Translucency plays no part in accepting an own or shared context.
std::expected<ChosenGpu, std::string> choose_gpu(const std::optional<gpu::GpuContext>& own, const GpuShare& own_share,
                                                 const std::shared_ptr<platform::PlatformWindow>& window,
                                                 bool translucent, GpuOrder order) {
  if (own) {
    if (std::optional<ChosenGpu> chosen = presenting(*own, own_share, window, GpuSource::own)) {
      // Moved because the surface and renderer are held by unique_ptr, so the result can't be
      // copied.
      return std::move(*chosen);
    }
  }
  if (order == GpuOrder::shared_first) {
    if (std::optional<ChosenGpu> chosen = shared_context(window)) return std::move(*chosen);
  }
  if (std::optional<ChosenGpu> chosen = parked_context(window, translucent)) return std::move(*chosen);
  if (order == GpuOrder::parked_first) {
    if (std::optional<ChosenGpu> chosen = shared_context(window)) return std::move(*chosen);
  }
  const std::shared_ptr<gpu::vk::Instance> instance = gpu::shared();
  auto made = platform::surface::create(instance, window);
  if (!made) return std::unexpected(made.error());
  auto context = gpu::init(instance, made->get(), 0, 0, translucent);
  // A failed `init` gives this same text, without its own reason.
  if (!context || !(*made)->can_present(*context->adapter)) return std::unexpected(std::string(kCannotPresent));
  GpuShare share = gpu::share(*context);
  return ChosenGpu{.context = std::move(*context), .share = std::move(share), .surface = std::move(*made),
                   .source = GpuSource::made};
}

}  // namespace kelp::windows::surface
