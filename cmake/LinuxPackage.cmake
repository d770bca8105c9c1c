# Installs vantrel_desktop as a desktop program (the executable, its manual page, its desktop entry, its icons in the
# hicolor theme and its AppStream metainfo) and describes the Debian package CPack makes of it:
# `cpack --config CPackConfig.cmake`. The package passes lintian without an error or a warning. Nothing else of the
# tree is installed: the local service, the tests and the benches stay in the build folder.

include(GNUInstallDirs)

set(VANTREL_APP_ID com.vantrel.Desktop)
set(VANTREL_PACKAGE_NAME vantrel-desktop)
set(VANTREL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(VANTREL_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/images/logo.svg)
set(VANTREL_ICON_SIZES 16 24 32 48 64 128 256)

# The theme's bitmaps, drawn from the logo by our own renderer at build time.
set(icon_files)
foreach(size IN LISTS VANTREL_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${VANTREL_APP_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND render_icon ${VANTREL_ICON_SVG} ${size} ${icon}
    DEPENDS render_icon ${VANTREL_ICON_SVG}
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(vantrel_icons ALL DEPENDS ${icon_files})

# The changelog names the version it describes; one left behind by a version bump would describe another release.
file(STRINGS ${VANTREL_PACKAGING_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${VANTREL_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/linux/changelog starts with \"${changelog_head}\", not an entry for ${PROJECT_VERSION}")
endif()

# Debian's documents go compressed at the highest level, without gzip's name and time stamp, so that the same
# sources make the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(${VANTREL_PACKAGING_DIR}/vantrel_desktop.1.in ${CMAKE_BINARY_DIR}/packaging/vantrel_desktop.1 @ONLY)
set(manual_page ${CMAKE_BINARY_DIR}/packaging/vantrel_desktop.1.gz)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${manual_page}
  COMMAND ${GZIP_PROGRAM} -9nfk ${CMAKE_BINARY_DIR}/packaging/vantrel_desktop.1
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/vantrel_desktop.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${VANTREL_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${GZIP_PROGRAM} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${VANTREL_PACKAGING_DIR}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(vantrel_package_documents ALL DEPENDS ${manual_page} ${changelog})

# Debian's modes whatever the umask of whoever builds, which lintian checks.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS vantrel_desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The version is the project's own, without a Debian revision: a native package, whose changelog is changelog.gz.
install(FILES ${VANTREL_PACKAGING_DIR}/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VANTREL_PACKAGE_NAME})
install(FILES ${VANTREL_PACKAGING_DIR}/${VANTREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VANTREL_PACKAGING_DIR}/${VANTREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VANTREL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VANTREL_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VANTREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Vantrel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Work-time tracker for organisations that use Vantrel")
# Broken by hand: CPack keeps the lines as they are, and Debian's tools show them as they are, up to 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Track the time you work on your organisation's projects. While a timer runs,
the app sends to the organisation's Vantrel service how many keys were pressed
and how much the mouse was used (counts only, never what was typed), a
screenshot of every monitor at the interval the organisation set, and the name
of the application in front.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://vantrel.com)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A package carries no debugging information, even from a build that keeps it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantrel <support@vantrel.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps. What Qt and the screens load at run time by path is
# invisible to it: the X11 platform plugin (libqt6gui6), the SVG image and icon plugins (libqt6svg6), and the fonts
# the theme reads from their Debian folders, and libsecret, through which QtKeychain reaches the desktop's keychain.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6gui6, libqt6svg6, libsecret-1-0, fonts-inter, fonts-jetbrains-mono, fonts-material-design-icons-iconfont")

include(CPack)
