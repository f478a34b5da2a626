# The GPU layer talks to Vulkan directly (the loader; lavapipe and the validation
# layers are what tests run on); shaders are GLSL compiled to SPIR-V by glslc.
talvo_pkg(KELP_VULKAN vulkan)
include(${CMAKE_CURRENT_LIST_DIR}/spirv.cmake)
list(APPEND kelp_deps PkgConfig::KELP_VULKAN kelp::spirv)
kelp_spirv(straight_alpha_vs vert ${CMAKE_CURRENT_LIST_DIR}/straight_alpha.vert)
kelp_spirv(straight_alpha_fs frag ${CMAKE_CURRENT_LIST_DIR}/straight_alpha.frag)
kelp_spirv(flat_uber_vs vert ${CMAKE_CURRENT_LIST_DIR}/../render/testing/flat_uber.vert)
kelp_spirv(flat_uber_fs frag ${CMAKE_CURRENT_LIST_DIR}/../render/testing/flat_uber.frag)
# Tests turn the validation layers on: any validation message fails the test.
list(APPEND kelp_test_env KELP_GPU_VALIDATION=1)
