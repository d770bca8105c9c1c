# Input counts from the input device nodes, where the desktop lets no client see the input of others (Wayland) but
# this user may read the devices. Kernel headers only: nothing to find.
set(evdev_sources
  evdev_device.cpp evdev_device.h
  evdev_input_listener.cpp evdev_input_listener.h
)
list(TRANSFORM evdev_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
target_sources(vantrel_native PRIVATE ${evdev_sources})
