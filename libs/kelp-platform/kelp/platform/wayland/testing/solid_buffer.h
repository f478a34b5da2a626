#pragma once
// Shared-memory buffers of one colour, to give surfaces content in tests
// without a GPU. The buffers live as long as this object: drop it after the
// surfaces that show them.

#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "kelp/platform/wayland/testing/headless_sway.h"

namespace kelp::platform::wayland::testing {

class SolidBuffers {
 public:
  explicit SolidBuffers(wl_shm* shm) : shm_(shm) {}
  ~SolidBuffers();
  SolidBuffers(const SolidBuffers&) = delete;
  SolidBuffers& operator=(const SolidBuffers&) = delete;

  // Attaches an XRGB8888 buffer of `colour` over `width` x `height` to
  // `surface` and commits.
  void paint(wl_surface* surface, std::uint32_t width, std::uint32_t height, Rgb colour);

 private:
  wl_shm* shm_;
  std::vector<wl_buffer*> buffers_;
};

}  // namespace kelp::platform::wayland::testing
