# Cross-compiles the Windows host and its tests with Debian's mingw-w64, without Qt.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-qt.cmake)

# The programs carry their C++ runtime, so they run from any folder without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
