# The uber module's two stages: one GLSL text (the clip maths included into the body),
# compiled once per stage; kelp/gpu/shaders/spirv.h names the words.
include(${CMAKE_CURRENT_LIST_DIR}/../spirv.cmake)
set(kelp_uber_glsl ${CMAKE_CURRENT_LIST_DIR}/uber.glsl ${CMAKE_CURRENT_LIST_DIR}/clip.glsl)
kelp_spirv(uber_vs vert ${CMAKE_CURRENT_LIST_DIR}/uber_module.glsl DEFINES KELP_VERTEX
           INCLUDES ${CMAKE_CURRENT_LIST_DIR} DEPENDS ${kelp_uber_glsl})
kelp_spirv(uber_fs frag ${CMAKE_CURRENT_LIST_DIR}/uber_module.glsl DEFINES KELP_FRAGMENT
           INCLUDES ${CMAKE_CURRENT_LIST_DIR} DEPENDS ${kelp_uber_glsl})
