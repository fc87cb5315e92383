# The licence notices of what the program holds (packaging/notices/): every
# third-party component that its link map and its objects' dependency files
# name, and the npm packages of the interface bundle. The notices are the
# packages' copyright file; components.json feeds the bill of materials.
# Sets TOVANEL_NOTICES and TOVANEL_COMPONENTS, made by the target notices.
find_program(TOVANEL_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(TOVANEL_MAINTAINER "Silvanode Packaging <packaging@silvanode.example>" CACHE STRING
    "Maintainer (name and address) named by the packages")
set(TOVANEL_UI_PACKAGES ${CMAKE_SOURCE_DIR}/ui/.svelte-kit/bundled-packages.json CACHE FILEPATH
    "The npm packages of the interface bundle, written by its build")

set(link_map ${CMAKE_BINARY_DIR}/tovanel-agent.map)
target_link_options(tovanel-agent PRIVATE "LINKER:-Map=${link_map}")
set(TOVANEL_NOTICES ${CMAKE_BINARY_DIR}/notices/copyright)
set(TOVANEL_COMPONENTS ${CMAKE_BINARY_DIR}/notices/components.json)
set(notices_tool ${CMAKE_SOURCE_DIR}/packaging/notices)
set(notices_options)
if(WIN32)
  list(GET TOVANEL_WINDOWS_LIB_PREFIXES 0 first_prefix)
  get_filename_component(cache_dir ${first_prefix} DIRECTORY)
  list(APPEND notices_options --cache-dir ${cache_dir} --nuget-package ${TOVANEL_WEBVIEW2_SDK})
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/notices)
add_custom_command(
  OUTPUT ${TOVANEL_NOTICES} ${TOVANEL_COMPONENTS}
  COMMAND ${TOVANEL_PYTHON3} ${notices_tool}/make_notices.py
          --link-map ${link_map} --link-dir $<TARGET_PROPERTY:tovanel-agent,BINARY_DIR>
          --build-dir ${CMAKE_BINARY_DIR}
          --ui-packages ${TOVANEL_UI_PACKAGES} --ui-dir ${CMAKE_SOURCE_DIR}/ui ${notices_options}
          --product tovanel-agent --version ${PROJECT_VERSION} --vendor Silvanode
          --maintainer ${TOVANEL_MAINTAINER}
          --notices ${TOVANEL_NOTICES} --components ${TOVANEL_COMPONENTS}
  DEPENDS tovanel-agent ${TOVANEL_UI_PACKAGES} ${notices_tool}/make_notices.py
          ${notices_tool}/components.py ${notices_tool}/notices.py
  COMMENT "Finding the program's components and writing their licence notices"
  VERBATIM)
add_custom_target(notices ALL DEPENDS ${TOVANEL_NOTICES} ${TOVANEL_COMPONENTS})
