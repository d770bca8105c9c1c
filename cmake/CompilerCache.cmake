# Compiles through ccache when it is installed. The cache lives outside the clone (ccache's own folder, ~/.cache/ccache
# unless CCACHE_DIR says otherwise), and paths inside the clone are hashed relative to its root (base_dir), so a fresh
# clone anywhere on the machine reuses what an earlier clone compiled. Debug information names the clone's folder as
# "." for the same reason: otherwise every object would carry, and be keyed on, the clone's absolute path.
find_program(VANTREL_CCACHE ccache)
if(VANTREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER /usr/bin/env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${VANTREL_CCACHE})
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()
