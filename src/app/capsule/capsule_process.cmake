# The capsule process: link client, shell state, window operations and corner morph. The shell
# model itself is a QML type and sits in the module's SOURCES.
target_sources(kestrova_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cancellable_timer.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_native_window_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_native_window_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_radius_morph.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_radius_morph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_shape.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_shape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_window_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_window_queue.h
  ${CMAKE_CURRENT_LIST_DIR}/capsule_window_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipe_service.h
  ${CMAKE_CURRENT_LIST_DIR}/pipe_service.cpp)
