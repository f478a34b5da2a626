# Build conventions shared by every folder: one library per folder, sources found
# by globbing, tests beside the code as *_test.cpp in one test program per library.
find_package(PkgConfig REQUIRED)

set(TALVO_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 at -O3 misreports std::string concatenation (-Wrestrict) and the
  # members of std::optional<std::variant> (-Wmaybe-uninitialized); the latter
  # stays a warning, shown but not fatal.
  list(APPEND TALVO_WARNINGS -Wno-restrict -Wno-error=maybe-uninitialized)
endif()
set(TALVO_CODEGEN -ffp-contract=off)
if(TALVO_SANITIZE)
  set(TALVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${TALVO_SANITIZER_FLAGS} -O1)
  add_link_options(${TALVO_SANITIZER_FLAGS})
endif()

if(TALVO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  # libstdc++ 12 offers std::expected only when the compiler announces C++20
  # concepts in full; clang 16 implements what it needs but announces less.
  add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined -Wno-builtin-macro-redefined)
endif()

# talvo_pkg(<name> <pkg-config module>...): an imported target PkgConfig::<name>.
function(talvo_pkg name)
  if(NOT TARGET PkgConfig::${name})
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  endif()
endfunction()

function(_talvo_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER found EXCLUDE REGEX "(_test|_fuzz|_bench)\\.cpp$")
  list(FILTER found EXCLUDE REGEX "/(testdata|tools|fixtures)/")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# talvo_library(<target> INCLUDE_ROOT <dir> [EXCLUDE <regex>] [DEPS <targets>...])
# Builds every source under the current folder (not tests) into one static library.
function(talvo_library target)
  cmake_parse_arguments(A "" "INCLUDE_ROOT;EXCLUDE" "DEPS" ${ARGN})
  _talvo_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  set_property(GLOBAL APPEND PROPERTY TALVO_LIBRARIES ${target})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${A_INCLUDE_ROOT})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    target_compile_options(${target} PRIVATE ${TALVO_WARNINGS} ${TALVO_CODEGEN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${A_INCLUDE_ROOT})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# talvo_tests(<target> [DEPS <targets>...] [ENVIRONMENT <VAR=value>...])
# One GoogleTest program from every *_test.cpp under the current folder.
function(talvo_tests target)
  cmake_parse_arguments(A "" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${target} ${tests})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${TALVO_WARNINGS} ${TALVO_CODEGEN})
  if(TALVO_SANITIZE)
    # Test files are mostly assertion macros: optimising them doubles their
    # compile time and speeds up nothing that matters, since the code under
    # test lives in the libraries, which keep -O1.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_compile_definitions(${target} PRIVATE TALVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               TALVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}")
endfunction()
