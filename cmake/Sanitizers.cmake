# Instrumented builds. Included before the host so every object of the build
# gets the same flags (mixing instrumented and plain objects of our own code
# hides faults).
#
#   TOVANEL_SANITIZE="address,undefined"  the test suite under ASan and UBSan
#   TOVANEL_BUILD_FUZZERS=ON              the libFuzzer targets under fuzz/ (clang only),
#                                         with ASan and UBSan as well
#
# A sanitizer finding ends the program (no recovery), so a test that trips one
# fails. sanitizers/run_tests.sh and fuzz/run_fuzzers.sh configure, build and
# run these builds with the runtime options they need.

set(TOVANEL_SANITIZE "" CACHE STRING "Sanitizers for every object, e.g. address,undefined")
option(TOVANEL_BUILD_FUZZERS "Build the libFuzzer targets (clang)" OFF)

if(TOVANEL_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT TOVANEL_SANITIZE)
    set(TOVANEL_SANITIZE "address,undefined" CACHE STRING "" FORCE)
  endif()
  # Coverage feedback for libFuzzer in every object; only the fuzz targets
  # link the fuzzer's own main (-fsanitize=fuzzer, set in fuzz/).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(TOVANEL_SANITIZE)
  add_compile_options(-fsanitize=${TOVANEL_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=${TOVANEL_SANITIZE})
  # File and line in the reports at a fraction of the cost of full debug information.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-gline-tables-only)
  else()
    # GCC's flow analysis sees through the instrumentation badly and warns
    # about uninitialised values inside the standard library (std::regex).
    add_compile_options(-g1 -Wno-maybe-uninitialized)
  endif()
endif()
