# The capsule in the main process: state, controller, facade, shell state and data provider.
target_sources(kestrova_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capsule_state.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_data.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_controller.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_data_provider.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_data_provider.cpp)
# The facade the rest of the application reports to.
target_sources(kestrova_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capsule_api.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_api.cpp)
