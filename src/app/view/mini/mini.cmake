# The launcher: tab manager, screen view model, catalogue and text table, result records,
# and the host window operations it uses.
set(_ks_app ${CMAKE_CURRENT_LIST_DIR}/../..)
target_sources(kestrova_app PRIVATE
  ${_ks_app}/core/mini_window_manager.h ${_ks_app}/core/mini_window_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mini_catalogue.h ${CMAKE_CURRENT_LIST_DIR}/mini_catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mini_records.h ${CMAKE_CURRENT_LIST_DIR}/mini_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mini_window_ops.h ${CMAKE_CURRENT_LIST_DIR}/mini_window_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mini_window_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mini_dynamic_tools.h ${CMAKE_CURRENT_LIST_DIR}/mini_dynamic_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mini_tool_views.h ${CMAKE_CURRENT_LIST_DIR}/mini_tool_views.cpp)
unset(_ks_app)
