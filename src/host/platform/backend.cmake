# Child process guard: programs the host starts end with it.
target_sources(kestrova_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/child_process_guard.h)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_sources(kestrova_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/linux/child_process_guard_linux.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/child_process_guard_linux.cpp)
endif()
