# Host window, window channels, placement and the window state shared with the focus rules.
target_sources(kestrova_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capsule_outbox.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_outbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_render_command.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_render_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/env_switch.h
  ${CMAKE_CURRENT_LIST_DIR}/env_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_platform.h
  ${CMAKE_CURRENT_LIST_DIR}/window_channel.h
  ${CMAKE_CURRENT_LIST_DIR}/window_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_placement.h
  ${CMAKE_CURRENT_LIST_DIR}/window_placement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_state.h
  ${CMAKE_CURRENT_LIST_DIR}/window_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wm_log.h
  ${CMAKE_CURRENT_LIST_DIR}/wm_log.cpp)
