# The GPU layer talks to Vulkan directly (the loader; lavapipe and the validation
# layers are what tests run on).
talvo_pkg(KELP_VULKAN vulkan)
list(APPEND kelp_deps PkgConfig::KELP_VULKAN)
# Tests turn the validation layers on (any validation message fails the test) and
# leave the loader's own start-up allocation out of the leak report.
list(APPEND kelp_test_env KELP_GPU_VALIDATION=1
     "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/testing/lsan.supp")
