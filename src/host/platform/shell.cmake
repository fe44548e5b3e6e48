# Opening, revealing and launching through the desktop.
target_sources(kestrova_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/shell.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/fake_shell.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/fake_shell.cpp)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_sources(kestrova_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/linux/shell_linux.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/shell_linux.cpp)
  target_link_libraries(kestrova_platform PRIVATE Qt6::DBus)
endif()

# Starting at log-in.
target_sources(kestrova_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/autostart.h)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_sources(kestrova_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/linux/xdg_autostart.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/xdg_autostart.cpp)
endif()
