# The capsule link: local-socket server, capsule process spawn, message dispatch.
target_sources(kestrova_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capsule_link.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_message.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_peer.h)
if(WIN32)
  target_sources(kestrova_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/capsule_peer_win.cpp)
else()
  target_sources(kestrova_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/capsule_peer_posix.cpp)
endif()
target_link_libraries(kestrova_host PUBLIC Qt6::Network)
