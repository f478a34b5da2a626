#include "kelp/gpu/testing/gpu_test.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "base/fatal.h"

// The Vulkan loader and the software driver (lavapipe) keep a few small allocations of
// their own that they never free; nothing of kelp's own is in those traces. Every test
// program that draws links this file, so the leak checker reads these from here.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvulkan.so.1\nleak:libvulkan_lvp.so\n";
}

namespace kelp::gpu::testing {

const GpuContext& context() {
  static const GpuContext ctx = [] {
    vk::set_validation_handler([](std::string_view message) {
      ADD_FAILURE() << "Vulkan validation: " << message;
    });
    auto instance = shared();
    if (!instance->validation()) ADD_FAILURE() << "KELP_GPU_VALIDATION is not set: tests run with validation on";
    auto made = init(std::move(instance), nullptr, 0, 0, false);
    if (!made) base::fatal("GPU tests: " + made.error());
    // Keep the software driver mapped until exit: the driver leaves a few allocations
    // of its own behind, and a leak report can only name (and the suppressions only
    // match) a module that is still mapped.
    (void)dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return *made;
  }();
  // Work still in flight at exit holds the device through what it keeps alive: let
  // it finish first, so the device and everything it kept are released.
  static const bool drained_at_exit = [] { return std::atexit([] { ctx.device->poll(true); }) == 0; }();
  (void)drained_at_exit;
  return ctx;
}

}  // namespace kelp::gpu::testing
