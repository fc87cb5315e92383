# The Windows installer (NSIS, per user) of the window program and its loader,
# and its test: a silent install and uninstall under Wine.
if(NOT TARGET tovanel-agent)
  return()
endif()
find_program(TOVANEL_MAKENSIS makensis REQUIRED)
set(TOVANEL_INSTALLER ${CMAKE_BINARY_DIR}/tovanel-agent-setup-${PROJECT_VERSION}.exe)
set(nsi ${CMAKE_SOURCE_DIR}/packaging/windows/tovanel-agent.nsi)
add_custom_command(
  OUTPUT ${TOVANEL_INSTALLER}
  COMMAND ${TOVANEL_MAKENSIS} -V2 -DPROGRAM_DIR=$<TARGET_FILE_DIR:tovanel-agent>
          -DICON_FILE=${CMAKE_SOURCE_DIR}/icons/icon.ico -DVERSION=${PROJECT_VERSION}
          -DOUT_FILE=${TOVANEL_INSTALLER} ${nsi}
  DEPENDS tovanel-agent ${nsi} ${CMAKE_SOURCE_DIR}/icons/icon.ico
  COMMENT "Making the Windows installer"
  VERBATIM)
add_custom_target(windows_installer ALL DEPENDS ${TOVANEL_INSTALLER})

if(TOVANEL_BUILD_TESTS)
  add_test(NAME windows_installer_silent
           COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/test_installer.sh ${TOVANEL_INSTALLER})
  # It installs into the tests' Wine prefix, which the other Wine tests share.
  set_tests_properties(windows_installer_silent PROPERTIES RUN_SERIAL ON TIMEOUT 300)
endif()
