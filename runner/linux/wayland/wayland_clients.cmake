# The Wayland-native clients of the native side: screenshots through wlr screencopy, user activity through the idle
# notifications, and the active application through the foreign toplevels. Each speaks to the compositor over a
# connection of its own through libwayland-client; their protocol code is generated here by wayland-scanner.
find_package(PkgConfig REQUIRED)
pkg_check_modules(wayland_client REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(wayland_scanner REQUIRED wayland-scanner)
pkg_get_variable(wayland_scanner_program wayland-scanner wayland_scanner)
pkg_get_variable(wayland_protocols_dir wayland-protocols pkgdatadir)
find_package(PlasmaWaylandProtocols REQUIRED)

set(wayland_generated ${CMAKE_CURRENT_BINARY_DIR}/wayland_protocols)
file(MAKE_DIRECTORY ${wayland_generated})
foreach(xml
    ${CMAKE_CURRENT_LIST_DIR}/protocols/wlr-screencopy-unstable-v1.xml
    ${CMAKE_CURRENT_LIST_DIR}/protocols/wlr-foreign-toplevel-management-unstable-v1.xml
    ${wayland_protocols_dir}/staging/ext-idle-notify/ext-idle-notify-v1.xml
    ${PLASMA_WAYLAND_PROTOCOLS_DIR}/idle.xml)
  get_filename_component(protocol ${xml} NAME_WE)
  set(header ${wayland_generated}/${protocol}-client-protocol.h)
  # The generated interface tables are C that compiles as C++ too; the project has no C compiler enabled. As C++,
  # they keep the C linkage the client header gives them when it comes first; their hidden visibility then comes
  # after that first declaration and is ignored, which is harmless in a static library.
  set(code ${wayland_generated}/${protocol}-protocol.cpp)
  set_source_files_properties(${code} PROPERTIES COMPILE_OPTIONS "-Wno-attributes;-include;${header}"
                                                 OBJECT_DEPENDS ${header})
  add_custom_command(OUTPUT ${header} ${code}
                     COMMAND ${wayland_scanner_program} client-header ${xml} ${header}
                     COMMAND ${wayland_scanner_program} private-code ${xml} ${code}
                     DEPENDS ${xml} VERBATIM)
  target_sources(vantrel_native PRIVATE ${header} ${code})
endforeach()

set(wayland_sources
  foreign_toplevel_watch.cpp foreign_toplevel_watch.h
  idle_watch.cpp idle_watch.h
  screencopy_capture.cpp screencopy_capture.h
  screencopy_session.cpp screencopy_session.h
  wayland_connection.cpp wayland_connection.h
  wayland_proxy.h
  wayland_registry.cpp wayland_registry.h
  wayland_wait.cpp wayland_wait.h
)
list(TRANSFORM wayland_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
target_sources(vantrel_native PRIVATE ${wayland_sources})
target_include_directories(vantrel_native PRIVATE ${wayland_generated})
target_link_libraries(vantrel_native PRIVATE PkgConfig::wayland_client)
