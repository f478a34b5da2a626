/*
 * Decides whether a graphics adapter can serve a surface, and which adapter to use when the window
 * must be translucent. The second choice keeps the preferred adapter if it already offers a
 * translucent alpha mode; otherwise it filters the list, ranks what is left and falls back to the
 * preferred one. The result is a reference into the caller's list or to the preferred adapter, so
 * those must outlive its use.
 */
#include "kelp/gpu/adapter_choice.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/fatal.h"
#include "kelp/gpu/pick.h"

namespace kelp::gpu {
namespace {

// An absent or empty name matches no adapter.
bool named(const vk::Adapter& a, const std::optional<std::string>& name) {
  return name && !name->empty() && a.info.name.size() == name->size() &&
         base::equals_ignoring_ascii_case(a.info.name, *name);
}

// No bus id means no restriction, whereas a present but empty one rejects every adapter.
bool on_compositor_gpu(const vk::Adapter& a, const std::optional<std::string>& compositor) {
  return !compositor || (!compositor->empty() && base::equals_ignoring_ascii_case(a.info.pci_bus_id, *compositor));
}

}  // namespace

bool adapter_suits(const vk::Adapter& candidate, const Surface& surface, const Requirements& required,
                   bool transparency) {
  if (!surface.can_present(candidate)) return false;
  // Leaves the required bits the adapter lacks: needing 0b110 with 0b010 on offer leaves 0b100, so
  // it is refused.
  if ((required.features & ~candidate.info.web_features) != 0) return false;
  if ((required.capabilities & ~candidate.info.native_features) != 0) return false;
  return !transparency || translucent_alpha_mode(surface, candidate).has_value();
}

const vk::Adapter& transparent_adapter(const std::vector<vk::Adapter>& adapters, const Surface& surface,
                                       const TransparentRequest& request) {
  if (!request.preferred) base::fatal("a transparent adapter is chosen against a preferred one");
  const vk::Adapter& preferred = *request.preferred;
  if (translucent_alpha_mode(surface, preferred)) return preferred;
  // A software adapter is considered only if the preferred one is software too, so translucency
  // alone never moves rendering onto the CPU.
  const bool preferred_cpu = preferred.info.device_type == vk::DeviceType::Cpu;
  std::vector<const vk::Adapter*> kept;
  for (const vk::Adapter& a : adapters) {
    if (request.adapter_name && !named(a, request.adapter_name)) continue;
    if (!on_compositor_gpu(a, request.compositor_gpu)) continue;
    if (a.info.device_type == vk::DeviceType::Cpu && !preferred_cpu) continue;
    if (!surface.can_present(a) || !translucent_alpha_mode(surface, a)) continue;
    kept.push_back(&a);
  }
  // Stable, so adapters of equal rank keep their order in the list; lower ranks come first.
  std::stable_sort(kept.begin(), kept.end(), [&](const vk::Adapter* a, const vk::Adapter* b) {
    const bool an = named(*a, request.adapter_name), bn = named(*b, request.adapter_name);
    if (an != bn) return an;
    return type_rank(a->info.device_type) < type_rank(b->info.device_type);
  });
  // The fallback has no translucent alpha mode, so a caller cannot take translucency for granted.
  return kept.empty() ? preferred : *kept.front();
}

}  // namespace kelp::gpu
