# Test support for the Windows cross-build.
#
# GoogleTest is compiled from the sources Debian's googletest package installs
# in /usr/src/googletest (no download), giving the same GTest::gtest,
# GTest::gtest_main, GTest::gmock and GTest::gmock_main targets as
# find_package(GTest). The tests run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR and are listed when ctest runs, so building
# needs no Wine; when Wine is there, the build also creates the Wine prefix,
# so that the first listing does not run into GoogleTest's discovery timeout.
set(TMGUESS_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross-build")
if(NOT EXISTS ${TMGUESS_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${TMGUESS_GTEST_SOURCE_DIR} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TMGUESS_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  # GoogleTest's own sources keep their warnings as warnings: GCC 12 finds a
  # false -Wrestrict in its std::string use when it builds for aarch64.
  target_compile_options(${lib} PRIVATE -Wno-error)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

find_program(TMGUESS_WINE wine)
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 tmguess_emulator_program)
if(TMGUESS_WINE AND tmguess_emulator_program MATCHES "wine-run\\.sh$")
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 tmguess_wine_prefix)
  add_custom_command(
    OUTPUT ${tmguess_wine_prefix}/tmguess-prefix-ready
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --init
    COMMENT "Creating the Wine prefix for the tests"
    VERBATIM)
  add_custom_target(wine_prefix ALL DEPENDS ${tmguess_wine_prefix}/tmguess-prefix-ready)
endif()
