# kestrova/smtc: the media session bridge on top of the platform's media sessions.
target_sources(kestrova_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/media_bridge.h
  ${CMAKE_CURRENT_LIST_DIR}/media_bridge.cpp)
