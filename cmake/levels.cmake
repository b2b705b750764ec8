# The shipped levels (packaging/levels/*.battues) and the name each gives itself, which the
# desktop menu and the Start menu show.

file(GLOB BATTUES_LEVEL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/levels/*.battues)

# battues_level_name(<file> <variable>): the level's `nom = "..."` value; a file without one
# stops the configuration, since its menu entry would have no name.
function(battues_level_name level_file variable)
  file(STRINGS ${level_file} name_line ENCODING UTF-8 REGEX "^nom = \".*\"$")
  string(REGEX REPLACE "^nom = \"(.*)\"$" "\\1" name "${name_line}")
  if(name STREQUAL "")
    message(FATAL_ERROR "${level_file}: no nom = \"...\" line for its menu entry")
  endif()
  set(${variable} "${name}" PARENT_SCOPE)
endfunction()
