# The uber module's two stages: one GLSL text (the clip maths included into the body),
# compiled once per stage; kelp/gpu/shaders/spirv.h names the words.
include(${CMAKE_CURRENT_LIST_DIR}/../spirv.cmake)
set(kelp_uber_glsl ${CMAKE_CURRENT_LIST_DIR}/uber.glsl ${CMAKE_CURRENT_LIST_DIR}/clip.glsl
                   ${CMAKE_CURRENT_LIST_DIR}/instance_io.glsl)
kelp_spirv(uber_vs vert ${CMAKE_CURRENT_LIST_DIR}/uber_module.glsl DEFINES KELP_VERTEX
           INCLUDES ${CMAKE_CURRENT_LIST_DIR} DEPENDS ${kelp_uber_glsl})
kelp_spirv(uber_fs frag ${CMAKE_CURRENT_LIST_DIR}/uber_module.glsl DEFINES KELP_FRAGMENT
           INCLUDES ${CMAKE_CURRENT_LIST_DIR} DEPENDS ${kelp_uber_glsl})
# Shaders of the effects passes and the spring maths' test bench; fullscreen.vert is the
# vertex stage of every full-screen pass.
set(kelp_shaders ${CMAKE_CURRENT_LIST_DIR})
kelp_spirv(fullscreen_vs vert ${kelp_shaders}/fullscreen.vert)
kelp_spirv(spring_probe_fs frag ${kelp_shaders}/testing/spring_probe.frag INCLUDES ${kelp_shaders}
           DEPENDS ${kelp_shaders}/springs.glsl)
# The layer gaussian's five variants (MODE, ADDITIVE): axis, dissolve axis, prefilter,
# dissolve prefilter, resample.
foreach(variant IN ITEMS "0;0" "0;1" "2;0" "2;1" "3;0")
  list(GET variant 0 mode)
  list(GET variant 1 additive)
  kelp_spirv(layer_gaussian_${mode}_${additive}_fs frag ${kelp_shaders}/layer_gaussian.frag
             DEFINES MODE=${mode} ADDITIVE=${additive})
endforeach()
# The video shader of native surfaces.
kelp_spirv(video_vs vert ${kelp_shaders}/video.vert)
kelp_spirv(video_fs frag ${kelp_shaders}/video.frag)
# The backdrop-blur pyramid passes and its composite (the clip maths in front).
kelp_spirv(backdrop_down_fs frag ${kelp_shaders}/backdrop_blur.frag DEFINES DOWN)
kelp_spirv(backdrop_up_fs frag ${kelp_shaders}/backdrop_blur.frag)
kelp_spirv(backdrop_composite_vs vert ${kelp_shaders}/backdrop_composite_module.glsl DEFINES KELP_VERTEX
           INCLUDES ${kelp_shaders} DEPENDS ${kelp_shaders}/backdrop_composite.glsl ${kelp_shaders}/clip.glsl
                   ${kelp_shaders}/instance_io.glsl)
kelp_spirv(backdrop_composite_fs frag ${kelp_shaders}/backdrop_composite_module.glsl DEFINES KELP_FRAGMENT
           INCLUDES ${kelp_shaders} DEPENDS ${kelp_shaders}/backdrop_composite.glsl ${kelp_shaders}/clip.glsl
                   ${kelp_shaders}/instance_io.glsl)
# The uber vertex stage with GPU springs (entry vs_springs).
kelp_spirv(uber_springs_vs vert ${kelp_shaders}/uber_module.glsl DEFINES KELP_VERTEX KELP_SPRINGS
           INCLUDES ${kelp_shaders} DEPENDS ${kelp_uber_glsl} ${kelp_shaders}/springs.glsl)
