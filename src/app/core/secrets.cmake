target_sources(kestrova_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/secrets.h
  ${CMAKE_CURRENT_LIST_DIR}/secrets.cpp)
