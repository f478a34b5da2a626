# kelp_spirv(<name> <stage> <source>): compiles a GLSL stage with glslc at build time into
# <name>.spv.inc (the SPIR-V words as a C initialiser list), included with angle brackets
# (a generated file, like a system header) by sources of kelp and its test helpers from
# the include folder of kelp::spirv.
find_program(KELP_GLSLC glslc REQUIRED)
set(KELP_SPIRV_DIR ${CMAKE_BINARY_DIR}/generated/kelp_spirv)
file(MAKE_DIRECTORY ${KELP_SPIRV_DIR})
if(NOT TARGET kelp_spirv)
  add_library(kelp_spirv INTERFACE)
  target_include_directories(kelp_spirv INTERFACE ${KELP_SPIRV_DIR})
  add_custom_target(kelp_spirv_words)
  add_dependencies(kelp_spirv kelp_spirv_words)
  add_library(kelp::spirv ALIAS kelp_spirv)
endif()
function(kelp_spirv name stage source)
  set(out ${KELP_SPIRV_DIR}/${name}.spv.inc)
  add_custom_command(OUTPUT ${out}
    COMMAND ${KELP_GLSLC} -fshader-stage=${stage} --target-env=vulkan1.3 -O -mfmt=num -o ${out} ${source}
    DEPENDS ${source}
    COMMENT "glslc ${name}")
  add_custom_target(kelp_spirv_${name} DEPENDS ${out})
  add_dependencies(kelp_spirv_words kelp_spirv_${name})
endfunction()
