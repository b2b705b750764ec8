# The French guides (docs/guide-*.md) as HTML pages, installed beside the programs and opened by
# the menus' "Aide"; their pictures are docs/images/*.png, installed in images/ beside them.

set(BATTUES_GUIDES guide-eleve guide-enseignant)
find_program(BATTUES_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${BATTUES_PYTHON3} -c "import markdown" RESULT_VARIABLE markdown_missing
  OUTPUT_QUIET ERROR_QUIET)
if(markdown_missing)
  message(FATAL_ERROR "the guides' pages need Python-Markdown: apt-get install python3-markdown")
endif()
file(GLOB BATTUES_GUIDE_IMAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/images/*.png)

# battues_guide_pages(<folder> <variable>): makes <folder>/<guide>.html from each guide and sets
# <variable> to the pages' paths.
function(battues_guide_pages folder variable)
  set(pages "")
  foreach(guide IN LISTS BATTUES_GUIDES)
    set(page ${folder}/${guide}.html)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${BATTUES_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/guide_html.py
              ${CMAKE_SOURCE_DIR}/docs/${guide}.md ${page}
      DEPENDS ${CMAKE_SOURCE_DIR}/docs/${guide}.md ${CMAKE_SOURCE_DIR}/tools/guide_html.py
      COMMENT "Making the guide's page ${guide}.html"
      VERBATIM)
    list(APPEND pages ${page})
  endforeach()
  set(${variable} ${pages} PARENT_SCOPE)
endfunction()
