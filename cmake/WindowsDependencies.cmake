# The libraries of the Windows build, under the target names the Linux build
# gets from find_package and pkg-config, so the host's own CMake files stay
# the same for both. Brotli and libcurl are static builds from the cache that
# scripts/windows/build-libs.sh fills; zlib is the MinGW sysroot's. libidn2
# (LGPL, with its bundled libunistring) is a DLL from the same cache, so that
# a user may replace it: it is copied beside every program of the build, and
# ships beside the console (TOVANEL_IDN2_DLL).

function(tovanel_static_library target header)
  cmake_parse_arguments(L "" "" "LIBS;SYSTEM;DEFINES" ${ARGN})
  find_path(${target}_INCLUDE ${header} REQUIRED)
  set(paths)
  foreach(name IN LISTS L_LIBS)
    find_library(${target}_${name}_LIB NAMES lib${name}.a REQUIRED)
    list(APPEND paths ${${target}_${name}_LIB})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${${target}_INCLUDE})
  target_link_libraries(${target} INTERFACE ${paths} ${L_SYSTEM})
  target_compile_definitions(${target} INTERFACE ${L_DEFINES})
endfunction()

set(ZLIB_USE_STATIC_LIBS ON) # libz.a, not the import library of zlib1.dll
find_package(ZLIB REQUIRED)
tovanel_static_library(PkgConfig::BROTLI brotli/decode.h
  LIBS brotlienc-static brotlidec-static brotlicommon-static)
find_path(IDN2_INCLUDE idn2.h REQUIRED)
find_library(IDN2_IMPORT_LIB NAMES libidn2.dll.a REQUIRED)
get_filename_component(idn2_prefix ${IDN2_INCLUDE} DIRECTORY)
set(TOVANEL_IDN2_DLL ${idn2_prefix}/bin/libidn2-0.dll)
if(NOT EXISTS ${TOVANEL_IDN2_DLL})
  message(FATAL_ERROR "libidn2's DLL is not at ${TOVANEL_IDN2_DLL}")
endif()
# The Debian source version it was built from: the cache folder's name.
get_filename_component(idn2_folder ${idn2_prefix} NAME)
string(REGEX REPLACE "^libidn2-(.*)-dll$" "\\1" TOVANEL_IDN2_SOURCE_VERSION ${idn2_folder})
add_library(PkgConfig::IDN2 INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::IDN2 SYSTEM INTERFACE ${IDN2_INCLUDE})
target_link_libraries(PkgConfig::IDN2 INTERFACE ${IDN2_IMPORT_LIB})
# Test discovery runs the test programs while building, so the DLL is in
# place from configuring on.
foreach(folder IN ITEMS bin tests tools)
  file(COPY ${TOVANEL_IDN2_DLL} DESTINATION ${CMAKE_BINARY_DIR}/${folder})
endforeach()
tovanel_static_library(CURL::libcurl curl/curl.h LIBS curl
  SYSTEM ${ZLIB_LIBRARIES} ws2_32 crypt32 bcrypt secur32 advapi32 DEFINES CURL_STATICLIB)

# nlohmann-json is header-only: its Debian headers serve as they are, seen
# through a folder of their own so the build machine's other headers stay out.
find_path(TOVANEL_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(nlohmann_include ${CMAKE_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${nlohmann_include})
file(CREATE_LINK ${TOVANEL_NLOHMANN_DIR}/nlohmann ${nlohmann_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${nlohmann_include})

# GoogleTest from the source that libgtest-dev ships, built with the cross compiler.
if(TOVANEL_BUILD_TESTS)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # It names its targets GTest::gtest, GTest::gtest_main and GTest::gmock itself.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# The tool that compresses the interface files runs on the build machine, so
# it is built there with the native compiler.
include(ExternalProject)
set(TOVANEL_NATIVE_TOOLS ${CMAKE_BINARY_DIR}/native-tools)
ExternalProject_Add(native_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/native-tools
  BINARY_DIR ${TOVANEL_NATIVE_TOOLS}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTOVANEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${TOVANEL_NATIVE_TOOLS}/embed_assets)
set(TOVANEL_EMBED_ASSETS_COMMAND ${TOVANEL_NATIVE_TOOLS}/embed_assets)
set(TOVANEL_EMBED_ASSETS_DEPENDS native_tools)
