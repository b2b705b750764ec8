# toml++ (Debian's libtomlplusplus-dev), header-only, for the teacher's exercise file. A cross
# build must never search /usr/include, whose C library headers are the build machine's: it sees
# toml++ through a folder that holds only a link to /usr/include/toml++.
set(BATTUES_TOML_HEADERS /usr/include/toml++)
if(NOT EXISTS ${BATTUES_TOML_HEADERS}/toml.h)
  message(FATAL_ERROR "toml++ is missing: install libtomlplusplus-dev (tools/setup.sh does)")
endif()
add_library(toml_headers INTERFACE)
# Header-only, whatever the package's own build chose; errors as values, not exceptions.
target_compile_definitions(toml_headers INTERFACE TOML_HEADER_ONLY=1 TOML_EXCEPTIONS=0)
if(CMAKE_CROSSCOMPILING)
  set(toml_link_folder ${CMAKE_BINARY_DIR}/toml_include)
  file(MAKE_DIRECTORY ${toml_link_folder})
  file(CREATE_LINK ${BATTUES_TOML_HEADERS} ${toml_link_folder}/toml++ SYMBOLIC)
  target_include_directories(toml_headers SYSTEM INTERFACE ${toml_link_folder})
endif()
