# Run by CTest as it reads the tests: one entry per group of `per_process`
# neighbouring GoogleTest suites of a test program, running them in one process.
#
# A sanitized test program spends about a second starting (registering and
# poisoning millions of instrumented globals) and again at exit (the leak scan
# reads all its data); one process per test made those starts most of the
# suite's running time. Tests of one suite share a fixture and are written to
# run one after another; the output names each failing test. An entry of one
# suite is named "<program>:<suite>", a group "<program>:<first>..<last>".
function(talvo_add_suites program workdir per_process)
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
  set(suites "")
  foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends its name with a dot; a
    # typed suite adds "  # TypeParam = ...".
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH suites count)
  set(first 0)
  while(first LESS count)
    math(EXPR last "${first} + ${per_process} - 1")
    if(last GREATER_EQUAL count)
      math(EXPR last "${count} - 1")
    endif()
    list(SUBLIST suites ${first} ${per_process} group)
    list(GET suites ${first} first_suite)
    list(GET suites ${last} last_suite)
    # Programs may share a suite name, so the entry names its program.
    if(first EQUAL last)
      set(name "${program_name}:${first_suite}")
    else()
      set(name "${program_name}:${first_suite}..${last_suite}")
    endif()
    list(TRANSFORM group APPEND ".*")
    string(JOIN ":" filter ${group})
    # The program sets the environment its tests need itself (see
    # _talvo_test_environment), so an entry runs as the program run by hand does.
    add_test("${name}" "${program}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${workdir}")
    math(EXPR first "${last} + 1")
  endwhile()
endfunction()
