# The browser page's files, its pictures and the shipped levels, copied beside the core's
# script: battues_web_page_files(<destination>) adds the target web_page_files that does it.
set(BATTUES_WEB_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(battues_web_page_files destination)
  set(source_root ${BATTUES_WEB_PAGE_DIR}/../..)
  set(page_files index.html style.css page.js window_view.js input.js results_store.js boxes.js
                 exercise_open.js)
  set(pictures board.png question.png stop.png speaker.png quit.png icon.png)
  file(GLOB levels ${source_root}/packaging/levels/*.battues)
  set(copied)
  foreach(name IN LISTS page_files)
    list(APPEND copied ${BATTUES_WEB_PAGE_DIR}/${name})
  endforeach()
  foreach(name IN LISTS pictures)
    list(APPEND copied ${source_root}/assets/${name})
  endforeach()
  list(APPEND copied ${levels})
  set(outputs)
  foreach(file IN LISTS copied)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${destination}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${destination}/${name}
                       DEPENDS ${file} VERBATIM)
    list(APPEND outputs ${destination}/${name})
  endforeach()
  add_custom_target(web_page_files ALL DEPENDS ${outputs})
endfunction()
