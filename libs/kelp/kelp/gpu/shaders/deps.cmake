# The GLSL shaders are compiled to SPIR-V by glslc at build time and embedded as word
# arrays in a small library that kelp links; kelp/gpu/shaders/spirv.h names them.
find_program(KELP_GLSLC glslc REQUIRED)
set(kelp_shader_dir ${CMAKE_CURRENT_LIST_DIR})
set(kelp_shader_out ${CMAKE_CURRENT_BINARY_DIR}/kelp_spirv)
set(kelp_shader_sources ${kelp_shader_dir}/uber_module.glsl ${kelp_shader_dir}/uber.glsl
                        ${kelp_shader_dir}/clip.glsl)
set(kelp_shader_outputs "")
# output name : stage : define
foreach(pair uber.vert.inc:vert:KELP_VERTEX uber.frag.inc:frag:KELP_FRAGMENT)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 out_name)
  list(GET parts 1 stage)
  list(GET parts 2 define)
  add_custom_command(
    OUTPUT ${kelp_shader_out}/${out_name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kelp_shader_out}
    COMMAND ${KELP_GLSLC} -Werror -O --target-env=vulkan1.1 -fshader-stage=${stage} -D${define}
            -I${kelp_shader_dir} -mfmt=num -o ${kelp_shader_out}/${out_name} ${kelp_shader_dir}/uber_module.glsl
    DEPENDS ${kelp_shader_sources}
    COMMENT "glslc ${out_name}"
    VERBATIM)
  list(APPEND kelp_shader_outputs ${kelp_shader_out}/${out_name})
endforeach()
configure_file(${kelp_shader_dir}/spirv_words.cpp.in ${kelp_shader_out}/spirv_words.cpp COPYONLY)
add_library(kelp_shaders STATIC ${kelp_shader_out}/spirv_words.cpp ${kelp_shader_outputs})
target_include_directories(kelp_shaders PRIVATE ${kelp_shader_out} ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_features(kelp_shaders PRIVATE cxx_std_23)
list(APPEND kelp_deps kelp_shaders)
