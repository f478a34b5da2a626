# kelp_spirv(<name> <stage> <source> [DEFINES <macro>...] [INCLUDES <dir>...] [DEPENDS <file>...]):
# compiles a GLSL stage with glslc at build time into <name>.spv.inc (the SPIR-V words as a
# C initialiser list), included with angle brackets (a generated file, like a system
# header) from the include folder of kelp::spirv. DEFINES become -D, INCLUDES -I (for
# #include in the GLSL), DEPENDS the included files that rebuild the stage when changed.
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
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "DEFINES;INCLUDES;DEPENDS")
  set(out ${KELP_SPIRV_DIR}/${name}.spv.inc)
  set(flags "")
  foreach(d IN LISTS arg_DEFINES)
    list(APPEND flags -D${d})
  endforeach()
  foreach(i IN LISTS arg_INCLUDES)
    list(APPEND flags -I${i})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${KELP_GLSLC} -Werror -fshader-stage=${stage} --target-env=vulkan1.3 -O ${flags} -mfmt=num -o ${out} ${source}
    DEPENDS ${source} ${arg_DEPENDS}
    COMMENT "glslc ${name}"
    VERBATIM)
  add_custom_target(kelp_spirv_${name} DEPENDS ${out})
  add_dependencies(kelp_spirv_words kelp_spirv_${name})
endfunction()
