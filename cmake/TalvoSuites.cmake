# Run by CTest as it reads the tests: one entry per GoogleTest suite of a test
# program, running that suite's tests in one process.
#
# A sanitized test program spends about a second starting (registering and
# poisoning millions of instrumented globals) and again at exit (the leak scan
# reads all its data); one process per test made those starts most of the
# suite's running time. Tests of one suite share a fixture and are written to
# run one after another; the output names each failing test.
function(talvo_add_suites program workdir environment)
  if(NOT EXISTS "${program}")
    add_test("${program}_NOT_BUILT" "${program}")
    return()
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "${program} could not list its tests (${result})")
    add_test("${program}_LIST_FAILED" "${program}" --gtest_list_tests)
    return()
  endif()
  get_filename_component(program_name "${program}" NAME)
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends its name with a dot; a
    # typed suite adds "  # TypeParam = ...".
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      # Programs may share a suite name, so the entry names its program.
      set(name "${program_name}:${suite}")
      # A death test forks; a child forked while other threads (a GPU driver's,
      # a window's) hold locks can wait on them for ever, so each death test
      # starts the program afresh instead.
      add_test("${name}" "${program}" "--gtest_filter=${suite}.*" "--gtest_death_test_style=threadsafe")
      set_tests_properties("${name}" PROPERTIES
                           WORKING_DIRECTORY "${workdir}"
                           ENVIRONMENT "${environment}")
    endif()
  endforeach()
endfunction()
