/*
 * Paints a surface by filling an anonymous memory file with one colour and sharing it with the
 * compositor as a buffer. Each paint makes a new buffer, and the older ones stay until the
 * destructor because the compositor may still be reading them.
 */
#include "kelp/platform/wayland/testing/solid_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace kelp::platform::wayland::testing {

SolidBuffers::~SolidBuffers() {
  for (wl_buffer* b : buffers_) wl_buffer_destroy(b);
}

void SolidBuffers::paint(wl_surface* surface, std::uint32_t width, std::uint32_t height, Rgb colour) {
  // Four bytes a pixel without padding: 400 x 300 gives a stride of 1600 and a size of 480000.
  const std::size_t stride = std::size_t{width} * 4, size = stride * height;
  const int fd = memfd_create("kelp-test-buffer", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("SolidBuffers: no memory");
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) throw std::runtime_error("SolidBuffers: mmap failed");
  // Red sits in bits 16 to 23, so {51, 102, 204} becomes 0xff3366cc.
  const std::uint32_t pixel = 0xff000000u | (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
  auto* words = static_cast<std::uint32_t*>(map);
  for (std::size_t i = 0; i < size / 4; ++i) words[i] = pixel;
  munmap(map, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(width),
                                                static_cast<std::int32_t>(height), static_cast<std::int32_t>(stride),
                                                WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, so pool and descriptor can go at once.
  wl_shm_pool_destroy(pool);
  close(fd);
  buffers_.push_back(buffer);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  wl_surface_commit(surface);
}

}  // namespace kelp::platform::wayland::testing
