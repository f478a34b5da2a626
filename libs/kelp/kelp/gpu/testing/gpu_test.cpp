/*
 * Builds one GPU context on first use and hands that same one to every later caller.
 */
#include "kelp/gpu/testing/gpu_test.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"

namespace kelp::gpu::testing {

const GpuContext& context() {
  static const GpuContext ctx = [] {
    // Set before the instance is requested, so a validation message during setup fails a test too.
    vk::set_validation_handler([](std::string_view message) {
      ADD_FAILURE() << "Vulkan validation: " << message;
    });
    auto instance = shared();
    if (!instance->validation()) ADD_FAILURE() << "KELP_GPU_VALIDATION is not set: tests run with validation on";
    auto made = init(std::move(instance), nullptr, 0, 0, false);
    if (!made) base::fatal("GPU tests: " + made.error());
    return *made;
  }();
  return ctx;
}

}  // namespace kelp::gpu::testing
