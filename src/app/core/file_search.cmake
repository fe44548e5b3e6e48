# File search: the file-name index, the live fallback walk and the outside search program.
target_sources(kestrova_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/everything_search.h ${CMAKE_CURRENT_LIST_DIR}/everything_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_file_index.h ${CMAKE_CURRENT_LIST_DIR}/local_file_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_index_codec.h ${CMAKE_CURRENT_LIST_DIR}/file_index_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_name_table.h ${CMAKE_CURRENT_LIST_DIR}/file_name_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_search_paths.h ${CMAKE_CURRENT_LIST_DIR}/file_search_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_search_platform.h
  ${CMAKE_CURRENT_LIST_DIR}/file_tree_scan.h ${CMAKE_CURRENT_LIST_DIR}/file_tree_scan.cpp)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  target_sources(kestrova_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_search_platform_win.cpp)
else()
  target_sources(kestrova_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_search_platform_posix.cpp)
endif()
