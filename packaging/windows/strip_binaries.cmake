# Strips every program and library in the program's folder (FOLDER) with the cross toolchain's strip (STRIP): the
# compiler's runtime comes with its symbols (libstdc++ alone is 23 MB), which nobody on the user's machine reads.
#   cmake -DFOLDER=<folder> -DSTRIP=<strip> -P strip_binaries.cmake
file(GLOB_RECURSE binaries ${FOLDER}/*.exe ${FOLDER}/*.dll)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not strip ${binary}")
  endif()
endforeach()
