# The Windows tests run under Wine on the build machine, all in one private prefix inside the
# build folder: the first test makes it (Wine's first start there takes seconds), the others
# share it and its one wineserver, and the last one stops that server.

# GoogleTest from Debian's sources, built with the same cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its sources are not ours: their warnings are not looked at here.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

set(BATTUES_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# No dialogs about Mono or Gecko while the prefix is made; no debug channels on the console.
set(BATTUES_WINE_ENVIRONMENT
  "WINEPREFIX=${BATTUES_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")
find_program(BATTUES_WINESERVER wineserver REQUIRED)
find_program(BATTUES_WINEBOOT wineboot REQUIRED)

add_test(NAME wine_prefix_ready COMMAND ${BATTUES_WINEBOOT} --init)
set_tests_properties(wine_prefix_ready PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120
  ENVIRONMENT "${BATTUES_WINE_ENVIRONMENT}")
# Ends whatever a failed test left running in the prefix (not running is fine too).
add_test(NAME wine_prefix_stopped
  COMMAND sh -c "'${BATTUES_WINESERVER}' --kill 2>/dev/null; '${BATTUES_WINESERVER}' --wait")
set_tests_properties(wine_prefix_stopped PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60
  ENVIRONMENT "${BATTUES_WINE_ENVIRONMENT}")

# battues_wine_test(<name> <command>...): a test that runs in the shared prefix.
function(battues_wine_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 120
    ENVIRONMENT "${BATTUES_WINE_ENVIRONMENT}")
endfunction()

# battues_unit_test(<name> <sources>...): a GoogleTest executable over the core library, run
# under Wine as one test (listing its cases would start Wine once more for each).
function(battues_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE core test_support gtest gtest_main)
  battues_wine_test(${name} ${name})
endfunction()
