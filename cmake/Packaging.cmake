# `make package`: a Debian package of the desktop program, its desktop entry
# and its icons, built with CPack from an ordinary build.

install(TARGETS tovanel-agent RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tovanel-agent.desktop DESTINATION share/applications)
# The icons of the build under the sizes of the freedesktop icon theme.
foreach(icon IN ITEMS "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:256x256")
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/${file}
          DESTINATION share/icons/hicolor/${size}/apps RENAME tovanel-agent.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovanel-agent)
set(CPACK_PACKAGE_VENDOR Silvanode)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pos Tovanel Agent console")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Desktop management console for the Pos Tovanel Agent service: registration, sync status, "
       "configuration pull, menu, 86'd items and log exports.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER Silvanode)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries come from dpkg-shlibdeps (package dpkg-dev); xdg-open
# is started, not linked, by the folder and link commands.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_TOVANEL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpack_source_date.cmake)
include(CPack)

# Builds the package when needed, unpacks it into a scratch folder and checks
# its contents. Not in instrumented builds: they make only the test programs.
if(TOVANEL_BUILD_TESTS AND NOT TOVANEL_SANITIZE)
  add_test(NAME package_contents
           COMMAND ${CMAKE_SOURCE_DIR}/packaging/check_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_contents PROPERTIES TIMEOUT 300)
  add_test(NAME package_source_date COMMAND ${CMAKE_SOURCE_DIR}/packaging/test_source_date.sh)
endif()
