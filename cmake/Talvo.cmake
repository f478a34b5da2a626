# Build conventions shared by every folder.
#
# A library folder (libs/*, api) is one library whose headers sit under a folder
# named as their include prefix. An application module is a folder under src/
# with a CMakeLists.txt of its own (nested module folders included): one
# library that names the modules and system libraries it uses, and whose
# headers are reached through an include folder of its own, so a module sees
# the headers of the libraries it links and no others.
#
# Tests sit beside the code as *_test.cpp, one test program per library. Test
# helpers sit in folders named testing/: they are built into a test-support
# library that only test programs link, never into the library itself.
find_package(PkgConfig REQUIRED)
set(TALVO_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TalvoSuites.cmake)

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

if(TALVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()

if(TALVO_FUZZ AND TALVO_FUZZ_INSTRUMENT)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()
if(TALVO_FUZZ)
  # libstdc++ 12 offers std::expected only when the compiler announces C++20
  # concepts in full; clang 16 implements what it needs but announces less.
  add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined -Wno-builtin-macro-redefined)
endif()

# A test program of many files precompiles the headers nearly all of them
# include: GoogleTest and the standard headers its macros and the tested code
# pull in. Parsing those took about a third of each file's compile time, and a
# sanitized build compiles hundreds of test files. Every file still includes
# what it uses; the precompiled header only spares parsing it again. A program
# with few files gains less than building the header costs, so it has none.
# g++ uses a precompiled header only when built with the same flags, which
# CMake guarantees per target; -Winvalid-pch (CMake adds it) and -Werror turn
# any mismatch into an error rather than a silent slow build.
#
# Only the sanitizer build, whose test files compile without optimisation,
# uses one. At -O3, g++ 12 reports false string overflows inside the standard
# headers when they come from a precompiled header, and the optimised build is
# there for exactly those warnings; compiling its tests from their own
# includes also proves that no test relies on what the header brings in.
option(TALVO_PCH "Precompile the headers shared by the files of the larger test programs" ON)
set(TALVO_TEST_PCH_MIN_FILES 8)
set(TALVO_TEST_PCH_HEADERS
    <gtest/gtest.h>
    <algorithm> <any> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdlib>
    <cstring> <deque> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
    <string> <string_view> <thread> <tuple> <unordered_map> <utility> <variant> <vector>)

# talvo_pkg(<name> <pkg-config module>...): an imported target PkgConfig::<name>.
# The source and build folders reach tests through one generated header that
# only the files needing them include, so that every other test file compiles
# to the same object in any checkout (and the compiler cache is shared).
set(TALVO_BUILD_PATHS_DIR ${CMAKE_BINARY_DIR}/generated/build_paths)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_paths.h.in ${TALVO_BUILD_PATHS_DIR}/talvo_build_paths.h @ONLY)

function(talvo_pkg name)
  if(NOT TARGET PkgConfig::${name})
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  endif()
endfunction()

# The files of the current folder of one kind, as paths relative to it, leaving
# out nested module folders (those with a CMakeLists.txt of their own).
#   sources         *.cpp, *.c of the library: no tests, no test helpers, no tools
#   headers         *.h of the library
#   tests           *_test.cpp outside testing/
#   helper_sources  *.cpp in testing/
#   helper_headers  *.h in testing/
# EXCLUDE <regex> leaves out the paths it matches as well.
function(_talvo_files out kind)
  cmake_parse_arguments(A "" "EXCLUDE" "" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(kind MATCHES "headers$")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
  else()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp ${dir}/*.c)
  endif()
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    list(FILTER found EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  set(helpers "(^|/)testing/")
  if(kind STREQUAL "sources")
    list(FILTER found EXCLUDE REGEX "(_test|_fuzz|_bench)\\.cpp$")
    list(FILTER found EXCLUDE REGEX "${helpers}|(^|/)tools/")
  elseif(kind STREQUAL "headers")
    list(FILTER found EXCLUDE REGEX "${helpers}|(^|/)tools/")
  elseif(kind STREQUAL "tests")
    list(FILTER found INCLUDE REGEX "_test\\.cpp$")
    list(FILTER found EXCLUDE REGEX "${helpers}")
  elseif(kind MATCHES "^helper_")
    list(FILTER found INCLUDE REGEX "${helpers}")
  endif()
  if(A_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# An include folder for <target> holding links to the given headers of the
# current folder under <prefix>/, rebuilt at every configure.
function(_talvo_include_root out target prefix)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(header IN LISTS ARGN)
    get_filename_component(folder ${root}/${prefix}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${prefix}/${header} SYMBOLIC)
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# The include folder of an application module's headers of one kind (headers
# or helper_headers), included as "<folder under src>/<header>".
function(_talvo_module_root out target kind)
  _talvo_files(headers ${kind})
  file(RELATIVE_PATH prefix ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  _talvo_include_root(root ${target} ${prefix} ${headers})
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# One library of <sources> (relative to the current folder), or an interface
# library when there are none.
function(_talvo_add_library target include_root)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM A_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(A_SOURCES)
    add_library(${target} STATIC ${A_SOURCES})
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    target_compile_options(${target} PRIVATE ${TALVO_WARNINGS} ${TALVO_CODEGEN})
    if(TALVO_UNITY)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# talvo_library(<target> INCLUDE_ROOT <dir> [EXCLUDE <regex>] [DEPS <targets>...])
# Builds every source under the current folder (not tests) into one static library.
function(talvo_library target)
  cmake_parse_arguments(A "" "INCLUDE_ROOT;EXCLUDE" "DEPS" ${ARGN})
  _talvo_files(srcs sources EXCLUDE "${A_EXCLUDE}")
  set_property(GLOBAL APPEND PROPERTY TALVO_LIBRARIES ${target})
  _talvo_add_library(${target} ${A_INCLUDE_ROOT} SOURCES ${srcs} DEPS ${A_DEPS})
endfunction()

# talvo_module(<target> [EXCLUDE <regex>] [DEPS <targets>...])
# The library of an application module: its headers are included as
# "<folder under src>/<header>".
function(talvo_module target)
  cmake_parse_arguments(A "" "EXCLUDE" "DEPS" ${ARGN})
  _talvo_files(srcs sources EXCLUDE "${A_EXCLUDE}")
  _talvo_module_root(root ${target} headers)
  set_property(GLOBAL APPEND PROPERTY TALVO_LIBRARIES ${target})
  _talvo_add_library(${target} ${root} SOURCES ${srcs} DEPS ${A_DEPS})
endfunction()

# talvo_test_support(<target> [INCLUDE_ROOT <dir>] [EXCLUDE <regex>] [DEPS <targets>...])
# The test helpers in the current folder's testing/ folders. A library passes
# its include root; an application module's helpers get one of their own.
function(talvo_test_support target)
  cmake_parse_arguments(A "" "INCLUDE_ROOT;EXCLUDE" "DEPS" ${ARGN})
  _talvo_files(srcs helper_sources EXCLUDE "${A_EXCLUDE}")
  set(root ${A_INCLUDE_ROOT})
  if(NOT root)
    _talvo_module_root(root ${target} helper_headers)
  endif()
  _talvo_add_library(${target} ${root} SOURCES ${srcs} DEPS ${A_DEPS} GTest::gtest)
  if(srcs)
    target_include_directories(${target} PRIVATE ${TALVO_BUILD_PATHS_DIR})
  endif()
endfunction()

# _talvo_test_environment(<target> <VAR=value>...)
# What a test program's tests need of the process, set by the program itself
# before any test or thread of it runs: run by CTest, by hand or by a debugger,
# it runs alike, and the programs its tests start (talvo itself) inherit the
# variables.
function(_talvo_test_environment target)
  set(entries ${ARGN})
  # The leak check at exit passes over the system libraries' own leaks: this
  # program's own check reads the suppressions from its default options, the
  # programs it starts from the variable.
  set(leak_options "")
  if(TALVO_SANITIZE)
    set(leak_options "suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt:print_suppressions=0")
    list(APPEND entries "LSAN_OPTIONS=${leak_options}")
  endif()
  set(settings "")
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} name)
    math(EXPR value_start "${split} + 1")
    string(SUBSTRING "${entry}" ${value_start} -1 value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND settings "  ::setenv(\"${name}\", \"${value}\", 1);\n")
  endforeach()
  set(leak_defaults "")
  if(TALVO_SANITIZE)
    set(leak_defaults "extern \"C\" const char* __lsan_default_options() { return \"${leak_options}\"; }\n")
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT [==[
// Generated: the environment the tests of @target@ need, set at the program's
// start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

@leak_defaults@
namespace {

// A death test runs in a program started afresh: a child forked while other
// threads (a GPU driver's, a window's, a D-Bus worker's) hold locks can wait
// on them for ever. Set once the flags are read, which a static initialiser
// may precede, and in the program started for a death test too.
class ThreadsafeDeathTests : public ::testing::Environment {
 public:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

const bool test_environment_set = [] {
@settings@  ::testing::AddGlobalTestEnvironment(std::make_unique<ThreadsafeDeathTests>().release());
  return true;
}();

}  // namespace
]==] @ONLY)
  target_sources(${target} PRIVATE ${source})
  # Compiled alone: the names of a unity batch's files would meet its own.
  set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# talvo_tests(<target> [DEPS <targets>...] [ENVIRONMENT <VAR=value>...]
#             [SUITES_PER_PROCESS <n>])
# One GoogleTest program from every *_test.cpp under the current folder.
# SUITES_PER_PROCESS runs that many neighbouring suites in one process (one
# CTest entry); the default, 1, gives every suite a process of its own.
function(talvo_tests target)
  cmake_parse_arguments(A "" "SUITES_PER_PROCESS" "DEPS;ENVIRONMENT" ${ARGN})
  if(NOT A_SUITES_PER_PROCESS)
    set(A_SUITES_PER_PROCESS 1)
  endif()
  _talvo_files(tests tests)
  if(NOT tests)
    return()
  endif()
  list(TRANSFORM tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_executable(${target} ${tests})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest GTest::gtest_main talvo_hang_report)
  target_compile_options(${target} PRIVATE ${TALVO_WARNINGS} ${TALVO_CODEGEN})
  if(TALVO_SANITIZE)
    # Test files are mostly assertion macros: optimising them doubles their
    # compile time and speeds up nothing that matters, since the code under
    # test lives in the libraries, which keep -O1.
    target_compile_options(${target} PRIVATE -O0)
    # Every suite or group of suites runs in a process of its own, and a position-independent test
    # program spends seconds at each start relocating the sanitizers' millions of
    # data pointers; at a fixed address there is nothing to relocate.
    target_link_options(${target} PRIVATE -no-pie)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    # The optimised build compiles the test programs for g++'s warnings that
    # only optimisation brings (array bounds, use after free, string
    # overflows), which run from -O2 on, and nobody runs the programs it
    # makes. -O3's further inlining and vectorising added about a twelfth to
    # the test files' compile time there (a third to some); the libraries and
    # benchmarks keep -O3.
    target_compile_options(${target} PRIVATE -O2)
  endif()
  target_include_directories(${target} PRIVATE ${TALVO_BUILD_PATHS_DIR})
  # Test files of one program include the same heavy headers, whose parsing and
  # template instantiation were about 60% of each file's compile: compiled four
  # at a time they cost about a third less. Fewer than a library's eight, so an
  # edited test recompiles only three neighbours. A helper in a test's
  # anonymous namespace must therefore have a name no other test of the
  # program gives its own helper.
  if(TALVO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  list(LENGTH tests test_count)
  if(TALVO_PCH AND TALVO_SANITIZE AND test_count GREATER_EQUAL TALVO_TEST_PCH_MIN_FILES)
    target_precompile_headers(${target} PRIVATE ${TALVO_TEST_PCH_HEADERS})
  endif()
  _talvo_test_environment(${target} ${A_ENVIRONMENT})
  # The suites are read from the program when CTest runs, so a test added or
  # renamed needs no new configure step.
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${suites_file} CONTENT
"include([==[${TALVO_SUITES_SCRIPT}]==])
talvo_add_suites([==[$<TARGET_FILE:${target}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] ${A_SUITES_PER_PROCESS})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites_file})
endfunction()
