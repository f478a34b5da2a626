/*
 * Turns the settings of an overlay's GPU surface into one line of text and chooses the surface's
 * alpha mode. The name lookups return views of string literals, which stay valid for the whole
 * run, and surface_description() joins them into a string of its own. overlay_alpha() works apart
 * from that text: it takes what the surface offers and falls back to opaque with a notice.
 */
#include "kelp/windows/overlay/surface_description.h"

#include <cstdio>

#include "kelp/windows/surface/swapchain.h"

namespace kelp::windows::overlay {

std::string_view alpha_mode_name(gpu::AlphaMode mode) {
  switch (mode) {
    case gpu::AlphaMode::Opaque: return "Opaque";
    case gpu::AlphaMode::PreMultiplied: return "PreMultiplied";
    case gpu::AlphaMode::PostMultiplied: return "PostMultiplied";
    case gpu::AlphaMode::Inherit: return "Inherit";
  }
  // Reached only by a value outside the cases above. Leaving out a default case lets the compiler
  // warn when a new mode has no name here.
  return "Opaque";
}

std::string_view format_name(gpu::vk::TextureFormat format) {
  using F = gpu::vk::TextureFormat;
  switch (format) {
    case F::R8Unorm: return "R8Unorm";
    case F::Rg8Unorm: return "Rg8Unorm";
    case F::R16Float: return "R16Float";
    case F::R32Float: return "R32Float";
    case F::Rgba8Unorm: return "Rgba8Unorm";
    case F::Rgba8UnormSrgb: return "Rgba8UnormSrgb";
    case F::Bgra8Unorm: return "Bgra8Unorm";
    case F::Bgra8UnormSrgb: return "Bgra8UnormSrgb";
    case F::Rgb10a2Unorm: return "Rgb10a2Unorm";
    case F::Rg16Float: return "Rg16Float";
    case F::Rgba16Float: return "Rgba16Float";
    case F::Rgba32Float: return "Rgba32Float";
    case F::Depth16Unorm: return "Depth16Unorm";
    case F::Depth24Plus: return "Depth24Plus";
    case F::Depth32Float: return "Depth32Float";
  }
  // A format without a case gives an empty name, so a description built from it ends in ", ".
  return "";
}

namespace {

// The device type as the description spells it (the GPU layer's own log
// names it differently).
std::string_view device_type_label(gpu::vk::DeviceType type) {
  using T = gpu::vk::DeviceType;
  switch (type) {
    case T::Other: return "Other";
    case T::IntegratedGpu: return "IntegratedGpu";
    case T::DiscreteGpu: return "DiscreteGpu";
    case T::VirtualGpu: return "VirtualGpu";
    case T::Cpu: return "Cpu";
  }
  return "Other";
}

}  // namespace

std::string surface_description(std::string_view backend, std::string_view adapter, gpu::vk::DeviceType type,
                                gpu::AlphaMode alpha, gpu::vk::TextureFormat format) {
  // The backend and adapter names go in verbatim. An adapter name may hold parentheses and commas
  // itself, so the finished text can't be split reliably on them.
  std::string out(backend);
  out += " on ";
  out += adapter;
  out += " (";
  out += device_type_label(type);
  out += "), ";
  out += alpha_mode_name(alpha);
  out += ", ";
  out += format_name(format);
  return out;
}

// The notice is printed on each call that finds no transparent mode, not once per overlay.
gpu::AlphaMode overlay_alpha(VkCompositeAlphaFlagsKHR offered, std::string_view name) {
  if (const auto alpha = surface::preferred_alpha(offered)) return *alpha;
  // A string_view need not end in NUL, so its length goes along as the precision, which printf
  // takes as an int.
  std::fprintf(stderr, "transparency unavailable for overlay %.*s; drawing it opaque\n", static_cast<int>(name.size()),
               name.data());
  return gpu::AlphaMode::Opaque;
}

}  // namespace kelp::windows::overlay
