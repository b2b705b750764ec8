# The Windows tests run under Wine on the build machine, all in one private prefix inside the
# build folder and on one private X server (tests/windows/wine_session.sh): the first tests
# start them (Wine's first start in a prefix takes seconds), the others share them, and the
# last ones stop them.

# GoogleTest from Debian's sources, built with the same cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its sources are not ours: their warnings are not looked at here.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

set(BATTUES_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(BATTUES_WINE_SESSION ${CMAKE_CURRENT_LIST_DIR}/wine_session.sh)
set(BATTUES_WINE_STATE ${CMAKE_BINARY_DIR}/wine-session.env)
# No dialogs about Mono or Gecko while the prefix is made; no debug channels on the console; no
# menu entries or file associations written into the desktop's own files (~/.local) for the
# shortcuts the installer makes.
set(BATTUES_WINE_ENVIRONMENT
  "WINEPREFIX=${BATTUES_WINE_PREFIX}" "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml=\;winemenubuilder.exe=d"
  "BATTUES_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "BATTUES_BUILD_DIR=${CMAKE_BINARY_DIR}")

add_test(NAME wine_display_started COMMAND bash ${BATTUES_WINE_SESSION} start ${BATTUES_WINE_STATE})
set_tests_properties(wine_display_started PROPERTIES FIXTURES_SETUP wine_display TIMEOUT 30)
add_test(NAME wine_prefix_ready COMMAND bash ${BATTUES_WINE_SESSION} prefix ${BATTUES_WINE_STATE})
set_tests_properties(wine_prefix_ready PROPERTIES FIXTURES_SETUP wine_prefix
  FIXTURES_REQUIRED wine_display TIMEOUT 180 ENVIRONMENT "${BATTUES_WINE_ENVIRONMENT}")
# Ends whatever a failed test left running in the prefix, then the X server.
add_test(NAME wine_session_stopped COMMAND bash ${BATTUES_WINE_SESSION} stop ${BATTUES_WINE_STATE})
set_tests_properties(wine_session_stopped PROPERTIES FIXTURES_CLEANUP "wine_prefix;wine_display"
  TIMEOUT 60 ENVIRONMENT "${BATTUES_WINE_ENVIRONMENT}")

# battues_wine_test(<name> <command>...): a test that runs in the shared prefix and display.
function(battues_wine_test name)
  add_test(NAME ${name} COMMAND bash ${BATTUES_WINE_SESSION} run ${BATTUES_WINE_STATE} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "wine_prefix;wine_display" TIMEOUT 180
    ENVIRONMENT "${BATTUES_WINE_ENVIRONMENT}")
endfunction()

# battues_unit_test(<name> <sources>...): a GoogleTest executable over the core library, run
# under Wine as one test (listing its cases would start Wine once more for each).
function(battues_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE core test_support gtest gtest_main)
  battues_wine_test(${name} ${BATTUES_WINE} $<TARGET_FILE:${name}>)
endfunction()

# battues_wine_window_test(<name> <sources>...): a GoogleTest executable over the Win32 window.
# Window tests run one at a time: only one window can have the keyboard.
function(battues_wine_window_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE windows_window core test_support windows_program_resources
                        gtest gtest_main)
  battues_wine_test(${name} ${BATTUES_WINE} $<TARGET_FILE:${name}>)
  set_property(TEST ${name} PROPERTY RESOURCE_LOCK wine_keyboard)
endfunction()
