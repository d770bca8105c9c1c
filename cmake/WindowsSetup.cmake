# The Windows setup program: `cmake --build --preset windows-app --target windows_setup` installs the program's folder
# (runner/CMakeLists.txt) into the build folder's `folder/`, strips its programs and libraries of their symbols,
# lists its files for the setup script, and has Debian's makensis make `vantrel-desktop-setup.exe` of them
# (packaging/windows/vantrel_setup.nsi).
find_program(MAKENSIS makensis REQUIRED)

set(setup_folder ${CMAKE_BINARY_DIR}/folder)
set(setup_files ${CMAKE_BINARY_DIR}/setup_files.nsh)
set(setup_program ${CMAKE_BINARY_DIR}/vantrel-desktop-setup.exe)
add_custom_target(windows_setup
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${setup_folder}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${setup_folder}
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${setup_folder} -DSTRIP=${CMAKE_STRIP}
          -P ${CMAKE_SOURCE_DIR}/packaging/windows/strip_binaries.cmake
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${setup_folder} -DOUTPUT=${setup_files}
          -P ${CMAKE_SOURCE_DIR}/packaging/windows/list_files.cmake
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}+${VANTREL_BUILD_NUMBER}
          -DNUMERIC_VERSION=${PROJECT_VERSION}.${VANTREL_BUILD_NUMBER} -DFOLDER=${setup_folder}
          -DFILES=${setup_files} -DICON=${CMAKE_SOURCE_DIR}/assets/windows/vantrel.ico -DOUTFILE=${setup_program}
          ${CMAKE_SOURCE_DIR}/packaging/windows/vantrel_setup.nsi
  DEPENDS vantrel_desktop
  BYPRODUCTS ${setup_program}
  COMMENT "Making the setup program"
  VERBATIM)
