# The Wayland backend: libwayland-client, libxkbcommon for keymaps, and the client
# code of every protocol it speaks, generated at build time by wayland-scanner from
# Debian's wayland-protocols and from the descriptions kept in protocols/ (the wlr
# layer shell, cursor shapes and data control, which that package does not carry,
# the virtual pointer the tests move and the input method they play).
talvo_pkg(KELP_WAYLAND wayland-client xkbcommon)
if(NOT TARGET kelp_wayland_protocols)
  find_program(KELP_WAYLAND_SCANNER wayland-scanner REQUIRED)
  pkg_get_variable(KELP_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  if(NOT KELP_WAYLAND_PROTOCOLS_DIR)
    message(FATAL_ERROR "wayland-protocols is not installed (scripts/install-deps)")
  endif()
  set(KELP_WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/generated/kelp_wayland)
  file(MAKE_DIRECTORY ${KELP_WAYLAND_GENERATED})
  set(kelp_wayland_xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/staging/xdg-activation/xdg-activation-v1.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/unstable/text-input/text-input-unstable-v3.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/unstable/linux-dmabuf/linux-dmabuf-unstable-v1.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/unstable/tablet/tablet-unstable-v2.xml
      ${KELP_WAYLAND_PROTOCOLS_DIR}/unstable/pointer-gestures/pointer-gestures-unstable-v1.xml
      ${CMAKE_CURRENT_LIST_DIR}/protocols/wlr-layer-shell-unstable-v1.xml
      ${CMAKE_CURRENT_LIST_DIR}/protocols/cursor-shape-v1.xml
      ${CMAKE_CURRENT_LIST_DIR}/protocols/wlr-virtual-pointer-unstable-v1.xml
      ${CMAKE_CURRENT_LIST_DIR}/protocols/input-method-unstable-v2.xml
      ${CMAKE_CURRENT_LIST_DIR}/protocols/wlr-data-control-unstable-v1.xml)
  set(kelp_wayland_code "")
  foreach(xml IN LISTS kelp_wayland_xml)
    get_filename_component(name ${xml} NAME_WE)
    set(header ${KELP_WAYLAND_GENERATED}/${name}-client-protocol.h)
    set(code ${KELP_WAYLAND_GENERATED}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} ${code}
      COMMAND ${KELP_WAYLAND_SCANNER} client-header ${xml} ${header}
      COMMAND ${KELP_WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      COMMENT "wayland-scanner ${name}"
      VERBATIM)
    list(APPEND kelp_wayland_code ${header} ${code})
  endforeach()
  # Generated C, built apart from kelp's warning flags; its headers are included with
  # angle brackets, like system headers.
  add_library(kelp_wayland_protocols STATIC ${kelp_wayland_code})
  target_include_directories(kelp_wayland_protocols SYSTEM PUBLIC ${KELP_WAYLAND_GENERATED})
  target_link_libraries(kelp_wayland_protocols PUBLIC PkgConfig::KELP_WAYLAND)
  add_library(kelp::wayland_protocols ALIAS kelp_wayland_protocols)
endif()
list(APPEND kelp_platform_deps kelp::wayland_protocols)

# Tests run a small compositor-side peer of their own (the dmabuf feedback a compositor
# sends about its GPU), so the test helpers link libwayland-server with its header.
talvo_pkg(KELP_WAYLAND_SERVER wayland-server)
if(NOT TARGET kelp_wayland_server)
  set(kelp_dmabuf_server_header ${KELP_WAYLAND_GENERATED}/linux-dmabuf-unstable-v1-server-protocol.h)
  add_custom_command(OUTPUT ${kelp_dmabuf_server_header}
    COMMAND ${KELP_WAYLAND_SCANNER} server-header
            ${KELP_WAYLAND_PROTOCOLS_DIR}/unstable/linux-dmabuf/linux-dmabuf-unstable-v1.xml ${kelp_dmabuf_server_header}
    DEPENDS ${KELP_WAYLAND_PROTOCOLS_DIR}/unstable/linux-dmabuf/linux-dmabuf-unstable-v1.xml
    COMMENT "wayland-scanner linux-dmabuf server header"
    VERBATIM)
  add_custom_target(kelp_wayland_server_header DEPENDS ${kelp_dmabuf_server_header})
  add_library(kelp_wayland_server INTERFACE)
  add_dependencies(kelp_wayland_server kelp_wayland_server_header)
  target_link_libraries(kelp_wayland_server INTERFACE kelp_wayland_protocols PkgConfig::KELP_WAYLAND_SERVER)
  # kelp_platform_testing is made after the deps files are read.
  cmake_language(DEFER CALL target_link_libraries kelp_platform_testing PUBLIC kelp_wayland_server)
endif()
