# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): a
# CycloneDX bill of materials beside each Debian package, <package>.cdx.json.
# The packages are still in CPack's staging folder then; the bill goes where
# they are copied to, which CPack makes only after this script.
file(MAKE_DIRECTORY ${CPACK_OUTPUT_FILE_PREFIX})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(name ${package} NAME)
  string(REGEX REPLACE "\\.deb$" ".cdx.json" sbom ${CPACK_OUTPUT_FILE_PREFIX}/${name})
  execute_process(
    COMMAND ${CPACK_TOVANEL_PYTHON3} ${CPACK_TOVANEL_SOURCE_DIR}/packaging/sbom/make_sbom.py
            --components ${CPACK_TOVANEL_COMPONENTS} --deb ${package} --out ${sbom}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "no bill of materials for ${package}")
  endif()
endforeach()
