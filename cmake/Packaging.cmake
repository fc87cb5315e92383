# `make package`: a Debian package of the desktop program, its desktop entry
# and its icons, built with CPack from an ordinary build.

include(${CMAKE_SOURCE_DIR}/cmake/Notices.cmake)

install(TARGETS tovanel-agent RUNTIME DESTINATION bin)
# Debian's documentation files: the notices as the copyright file, the
# changelog and the manual page compressed as Debian policy asks (gzip -9n).
set(doc share/doc/tovanel-agent)
# The changelog's newest entry is this version's.
set(changelog ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "^tovanel-agent \\(([^)]*)\\)" changelog_head "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog's newest entry is of version "
                      "'${CMAKE_MATCH_1}', not the project's ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
install(FILES ${TOVANEL_NOTICES} DESTINATION ${doc})
set(compressed ${CMAKE_BINARY_DIR}/packaging-docs)
add_custom_command(
  OUTPUT ${compressed}/changelog.gz ${compressed}/tovanel-agent.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
  COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
          ${compressed}/changelog.gz
  COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip ${CMAKE_SOURCE_DIR}/packaging/debian/tovanel-agent.1
          ${compressed}/tovanel-agent.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${CMAKE_SOURCE_DIR}/packaging/debian/tovanel-agent.1
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${compressed}/changelog.gz ${compressed}/tovanel-agent.1.gz)
install(FILES ${compressed}/changelog.gz DESTINATION ${doc})
install(FILES ${compressed}/tovanel-agent.1.gz DESTINATION share/man/man1)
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
# Lines within the 80 columns of a Debian description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Desktop management console for the Pos Tovanel Agent service:\n"
       "registration, sync status, configuration pull, menu, 86'd items and\n"
       "log exports.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOVANEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries come from dpkg-shlibdeps (package dpkg-dev); xdg-open
# is started, not linked, by the folder and link commands.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_TOVANEL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpack_source_date.cmake)
# A bill of materials beside the package, from the components the notices list.
set(CPACK_TOVANEL_PYTHON3 ${TOVANEL_PYTHON3})
set(CPACK_TOVANEL_COMPONENTS ${TOVANEL_COMPONENTS})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/sbom/cpack_sbom.cmake)
include(CPack)

# Builds the package when needed, unpacks it into a scratch folder and checks
# its contents. Not in instrumented builds: they make only the test programs.
if(TOVANEL_BUILD_TESTS AND NOT TOVANEL_SANITIZE)
  add_test(NAME package_contents
           COMMAND ${CMAKE_SOURCE_DIR}/packaging/check_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_contents PROPERTIES TIMEOUT 300)
  add_test(NAME package_source_date COMMAND ${CMAKE_SOURCE_DIR}/packaging/test_source_date.sh)
  # The notices' and the bill of materials' generators on small fixtures.
  foreach(suite IN ITEMS notices/tests/test_components sbom/tests/test_sbom)
    get_filename_component(name ${suite} NAME)
    add_test(NAME packaging_${name} COMMAND ${TOVANEL_PYTHON3} -B ${CMAKE_SOURCE_DIR}/packaging/${suite}.py)
  endforeach()
endif()
