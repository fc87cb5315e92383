# What the Windows build ships (packaging/windows/package.sh): the stripped
# program and its loader in ship/, its symbols in tovanel-agent.debug, the
# per-user NSIS installer and the per-machine MSI, all signed when the build
# is given a certificate; and the installers' tests under Wine.
if(NOT TARGET tovanel-agent)
  return()
endif()
find_program(TOVANEL_MAKENSIS makensis REQUIRED)
find_program(TOVANEL_WIXL wixl REQUIRED)
find_program(TOVANEL_MSIBUILD msibuild REQUIRED)

# The signing certificate and the carried WebView2 bootstrapper come from the
# environment of scripts/windows/build.sh; the password is read from it only
# while signing and never kept. This file changes when they do, so the
# packages are made again.
set(TOVANEL_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file that signs the program and installers")
set(TOVANEL_SIGN_TIMESTAMP "" CACHE STRING "RFC 3161 timestamp server of the signatures")
set(TOVANEL_WEBVIEW2_BOOTSTRAPPER "" CACHE FILEPATH "Evergreen WebView2 bootstrapper carried by the NSIS installer")
set(package_inputs ${CMAKE_BINARY_DIR}/package-inputs.txt)
file(CONFIGURE OUTPUT ${package_inputs} CONTENT
     "${TOVANEL_SIGN_PKCS12}\n${TOVANEL_SIGN_TIMESTAMP}\n${TOVANEL_WEBVIEW2_BOOTSTRAPPER}\n")

include(${CMAKE_SOURCE_DIR}/cmake/Notices.cmake)
set(packaging ${CMAKE_SOURCE_DIR}/packaging/windows)
set(TOVANEL_SHIP_DIR ${CMAKE_BINARY_DIR}/ship)
set(TOVANEL_INSTALLER ${CMAKE_BINARY_DIR}/tovanel-agent-setup-${PROJECT_VERSION}.exe)
set(TOVANEL_MSI ${CMAKE_BINARY_DIR}/tovanel-agent-${PROJECT_VERSION}.msi)
set(loader $<TARGET_FILE_DIR:tovanel-agent>/WebView2Loader.dll)
set(icon ${CMAKE_SOURCE_DIR}/icons/icon.ico)
# Where libidn2's source is, shipped beside its DLL (an LGPL written offer).
string(REGEX REPLACE "-[^-]*$" "" TOVANEL_IDN2_VERSION ${TOVANEL_IDN2_SOURCE_VERSION})
set(idn2_offer ${CMAKE_BINARY_DIR}/libidn2-source.txt)
configure_file(${packaging}/libidn2-source.txt.in ${idn2_offer} @ONLY NEWLINE_STYLE CRLF)
# The commit and its time, which the packages carry (source_date.sh): looked
# at on every build, so a new commit makes them again.
set(source_date ${CMAKE_BINARY_DIR}/source-date.txt)
add_custom_target(source_date
  COMMAND ${CMAKE_SOURCE_DIR}/packaging/source_date.sh ${CMAKE_SOURCE_DIR} ${source_date}
  BYPRODUCTS ${source_date} VERBATIM)
add_custom_command(
  OUTPUT ${TOVANEL_SHIP_DIR}/tovanel-agent.exe ${CMAKE_BINARY_DIR}/tovanel-agent.debug
         ${TOVANEL_INSTALLER} ${TOVANEL_MSI} ${CMAKE_BINARY_DIR}/tovanel-agent-${PROJECT_VERSION}.cdx.json
  COMMAND ${CMAKE_COMMAND} -E env SIGN_PKCS12=${TOVANEL_SIGN_PKCS12}
          SIGN_TIMESTAMP=${TOVANEL_SIGN_TIMESTAMP}
          WEBVIEW2_BOOTSTRAPPER=${TOVANEL_WEBVIEW2_BOOTSTRAPPER}
          NOTICES=${TOVANEL_NOTICES} COMPONENTS=${TOVANEL_COMPONENTS}
          ${packaging}/package.sh $<TARGET_FILE:tovanel-agent> ${loader} ${icon}
          ${PROJECT_VERSION} ${CMAKE_BINARY_DIR} ${TOVANEL_IDN2_DLL} ${idn2_offer}
  DEPENDS tovanel-agent source_date ${source_date} ${package_inputs} ${TOVANEL_IDN2_DLL} ${idn2_offer} ${packaging}/package.sh ${packaging}/sign.sh
          ${TOVANEL_NOTICES} ${TOVANEL_COMPONENTS} ${CMAKE_SOURCE_DIR}/packaging/sbom/make_sbom.py
          ${packaging}/tovanel-agent.nsi ${packaging}/tovanel-agent.wxs ${icon}
          ${CMAKE_SOURCE_DIR}/packaging/source_date.sh
  COMMENT "Making the shipped program, the NSIS installer and the MSI"
  VERBATIM)
add_custom_target(windows_installers ALL
  DEPENDS ${TOVANEL_SHIP_DIR}/tovanel-agent.exe ${TOVANEL_INSTALLER} ${TOVANEL_MSI})

if(TOVANEL_BUILD_TESTS)
  # Holds a window of the console's class open for the running-console test.
  add_executable(console_window_stand_in ${packaging}/tests/console_window_stand_in.cpp)
  target_link_libraries(console_window_stand_in PRIVATE tovanel_warnings)
  set_target_properties(console_window_stand_in PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Reads a program file's version back as Windows does.
  add_executable(file_version ${packaging}/tests/file_version.cpp)
  target_link_libraries(file_version PRIVATE version tovanel_warnings)
  set_target_properties(file_version PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Stands in for the WebView2 bootstrapper that an installer can carry.
  add_executable(bootstrapper_stand_in ${packaging}/tests/bootstrapper_stand_in.cpp)
  target_link_libraries(bootstrapper_stand_in PRIVATE tovanel_warnings)
  set_target_properties(bootstrapper_stand_in PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Reads back what the install folder's security descriptor grants.
  add_executable(security_descriptor ${packaging}/tests/security_descriptor.cpp)
  target_link_libraries(security_descriptor PRIVATE tovanel_common tovanel_warnings)
  set_target_properties(security_descriptor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(windows_installers console_window_stand_in file_version bootstrapper_stand_in
    security_descriptor)

  # Each installer test makes and uses a Wine prefix of its own, so they run
  # beside the other Windows tests; their prefixes are made in turn.
  set(tools ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME windows_installer_nsis
           COMMAND ${packaging}/tests/test_nsis.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${tools})
  add_test(NAME windows_installer_msi
           COMMAND ${packaging}/tests/test_msi.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${tools})
  add_test(NAME windows_shipped_program
           COMMAND ${packaging}/tests/test_shipped.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME windows_signing
           COMMAND ${packaging}/tests/test_signing.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME windows_notices
           COMMAND ${packaging}/tests/test_notices.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(windows_installer_nsis windows_installer_msi PROPERTIES
    TIMEOUT 300 RESOURCE_LOCK installer_wine)
  set_tests_properties(windows_signing windows_shipped_program windows_notices PROPERTIES TIMEOUT 300)
endif()
