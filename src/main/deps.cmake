# The command-line tests run the talvo program itself, so it is built with them.
# Tests that reach the stand-in identity provider over TLS run talvo_test_program:
# the same program with one hook that also trusts the stand-in's authority.
# (EVAL fixes this folder's path now; deferred arguments are expanded later.)
cmake_language(EVAL CODE "
  cmake_language(DEFER CALL add_executable talvo_test_program ${CMAKE_CURRENT_LIST_DIR}/main.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/testdata/trusted_test_roots.cpp)")
cmake_language(DEFER CALL target_link_libraries talvo_test_program PRIVATE talvo_app)
cmake_language(DEFER CALL add_dependencies talvo_app_tests talvo talvo_test_program)
