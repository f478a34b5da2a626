#pragma once
// The GPU context every test draws with: lavapipe (or whatever the loader offers)
// with the validation layers on; any validation message fails the running test.

#include "kelp/gpu/context.h"

namespace kelp::gpu::testing {

// Created once per test program; fails the test when no device can be made.
const GpuContext& context();

}  // namespace kelp::gpu::testing
