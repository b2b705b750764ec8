# Compiles refused_uses.cpp with the thread-safety analysis and checks that the compiler
# refuses exactly the lines marked "refused".
#   cmake -DCLANGXX=clang++ -DSOURCE=refused_uses.cpp "-DFLAGS=-I...;..." -P check_refusals.cmake
execute_process(
  COMMAND ${CLANGXX} -std=c++20 -fsyntax-only -Wthread-safety -Werror ${FLAGS} ${SOURCE}
  RESULT_VARIABLE result ERROR_VARIABLE said OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "the thread-safety build let every misuse through")
endif()

file(STRINGS ${SOURCE} lines)
set(number 0)
set(expected "")
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "// refused$")
    list(APPEND expected ${number})
  endif()
endforeach()

get_filename_component(name ${SOURCE} NAME)
string(REGEX MATCHALL "${name}:[0-9]+:[0-9]+: error: [^\n]*" errors "${said}")
set(refused "")
foreach(error IN LISTS errors)
  if(NOT error MATCHES "-Wthread-safety")
    message(FATAL_ERROR "an error that is not the analysis': ${error}")
  endif()
  string(REGEX REPLACE "^${name}:([0-9]+):.*" "\\1" at "${error}")
  list(APPEND refused ${at})
endforeach()
list(REMOVE_DUPLICATES refused)
list(SORT refused COMPARE NATURAL)
if(NOT refused STREQUAL expected)
  message(FATAL_ERROR "refused lines ${refused}, marked lines ${expected}:\n${said}")
endif()
list(LENGTH expected count)
message(STATUS "the ${count} marked misuses refused, and nothing else")
