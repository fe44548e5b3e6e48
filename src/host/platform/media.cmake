# Media sessions: the interface and, on Linux, the MPRIS players on the session bus.
target_sources(kestrova_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/media_sessions.h)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_sources(kestrova_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/linux/mpris_player_state.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/mpris_player_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/mpris_watcher.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/mpris_watcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/media_sessions_mpris.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/media_sessions_mpris.cpp)
  target_link_libraries(kestrova_platform PRIVATE Qt6::DBus)
endif()
