# The four-lane live cell exchanges its lanes with the 16-byte compare-exchange.
if(NOT TARGET kelp_wide_atomics)
  add_library(kelp_wide_atomics INTERFACE)
  target_compile_options(kelp_wide_atomics INTERFACE -mcx16)
endif()
list(APPEND kelp_deps kelp_wide_atomics)
