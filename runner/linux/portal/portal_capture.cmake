# Screenshots through the desktop portal: D-Bus for the portal's requests, PipeWire for the screen-cast frames.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
pkg_check_modules(libpipewire REQUIRED IMPORTED_TARGET libpipewire-0.3)
target_sources(vantrel_native PRIVATE
  portal/portal_bus.cpp portal/portal_bus.h
  portal/portal_signal.cpp portal/portal_signal.h
  portal/portal_screen_cast.cpp portal/portal_screen_cast.h
  portal/portal_screenshot.cpp portal/portal_screenshot.h
  portal/screen_cast_session.cpp portal/screen_cast_session.h
  portal/screen_cast_streams.cpp portal/screen_cast_streams.h
  portal/video_frame_image.cpp portal/video_frame_image.h
)
target_link_libraries(vantrel_native PRIVATE Qt6::DBus PkgConfig::libpipewire)
