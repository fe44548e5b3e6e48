# The media session service: kestrova/smtc reports into the capsule's music pill.
target_sources(kestrova_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/smtc_service.h
  ${CMAKE_CURRENT_LIST_DIR}/smtc_service.cpp)
