# The HTTP client: libcurl with OpenSSL, and the root certificates built in
# from Debian's ca-certificates bundle.
talvo_pkg(CURL libcurl)
list(APPEND talvo_app_deps PkgConfig::CURL)

set(talvo_ca_bundle /etc/ssl/certs/ca-certificates.crt)
if(NOT EXISTS ${talvo_ca_bundle})
  message(FATAL_ERROR "${talvo_ca_bundle} is missing: install ca-certificates (scripts/install-deps)")
endif()
file(READ ${talvo_ca_bundle} TALVO_ROOTS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${talvo_ca_bundle})
configure_file(${CMAKE_CURRENT_LIST_DIR}/built_in_roots.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/built_in_roots.cpp @ONLY)
# The application library is declared after the modules' deps files are read.
cmake_language(DEFER CALL target_sources talvo_app PRIVATE
               ${CMAKE_CURRENT_BINARY_DIR}/generated/built_in_roots.cpp)
