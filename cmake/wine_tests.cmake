# The Windows test programs, cross-built here, run under Wine in a prefix of the build tree's
# own. GoogleTest is built from Debian's sources for the target.
set(RENUMBER_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the target")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# Linked statically, GoogleTest exports nothing; the visibility it would mark is not Windows'.
add_compile_definitions(GTEST_API_=)
# Its CMake files predate the policy that makes them honour the optimisation across files.
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
add_subdirectory(${RENUMBER_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(target gtest gtest_main)
  # Its own code is not held to this project's warnings, nor optimised across files.
  target_compile_options(${target} PRIVATE -w)
  set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
endforeach()

find_program(RENUMBER_WINE wine REQUIRED)
find_program(RENUMBER_WINESERVER wineserver REQUIRED)
set(RENUMBER_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# Every program of the build that CMake or CTest runs goes through this script: it makes the
# prefix on first use, keeps its wineserver running (wineserver -p) and runs the program.
configure_file(${CMAKE_SOURCE_DIR}/tests/windows/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
