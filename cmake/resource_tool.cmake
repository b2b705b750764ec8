# tools/windows_resources, a Qt program of the build machine that makes the Windows program's
# pictures and the board's tick table from assets/: configured and built here with the build
# machine's own compiler, for the cross builds (Windows, the browser). Sets `resource_tool`.
include(ExternalProject)
set(resource_tool_dir ${CMAKE_BINARY_DIR}/build-machine-tools)
set(resource_tool ${resource_tool_dir}/tools/windows_resources/windows_resources)
ExternalProject_Add(resource_tool
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${resource_tool_dir}
  CMAKE_ARGS -DBATTUES_WINDOWS_RESOURCE_TOOL_ONLY=ON -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target windows_resources
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${resource_tool})
