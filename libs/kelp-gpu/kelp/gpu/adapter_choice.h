#pragma once
// The adapter for a surface whose pixels are composited with alpha (overlays, windows
// that draw their own rounded, shadowed frame): whether an adapter suits such a surface,
// and which adapter to take when the usual choice cannot show translucent pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/gpu/pick.h"
#include "kelp/gpu/surface.h"

namespace kelp::gpu {

// What an adapter must offer: bits of the web feature word and of the native one.
struct Requirements {
  std::uint64_t features = 0;
  std::uint64_t capabilities = 0;
};

// True when the adapter can present to the surface, offers every required bit and,
// when transparency is wanted, has a translucent alpha mode for it.
bool adapter_suits(const vk::Adapter& candidate, const Surface& surface, const Requirements& required,
                   bool transparency);

struct TransparentRequest {
  std::optional<std::string> adapter_name;  // compared ignoring ASCII letter case
  const vk::Adapter* preferred = nullptr;   // the usual choice; must be set
  // The compositor's GPU when known: only an adapter at that PCI address (ASCII case
  // ignored) is taken instead of the preferred one; an empty identity takes none.
  std::optional<std::string> compositor_gpu;
};

// The preferred adapter when it can show translucent pixels on the surface; else the
// first of the others that can (a requested name first, then integrated, discrete,
// virtual, other, CPU; a CPU adapter only when the preferred one is one too; on the
// compositor's GPU when that is known); else the preferred adapter.
const vk::Adapter& transparent_adapter(const std::vector<vk::Adapter>& adapters, const Surface& surface,
                                       const TransparentRequest& request);

}  // namespace kelp::gpu
