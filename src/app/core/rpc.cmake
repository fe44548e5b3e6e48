# Agent backend link: the JSON-RPC connection, notification registry, port discovery, and the
# chat view model with its message types.
set(_ks_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(kestrova_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/rpc_log.h ${CMAKE_CURRENT_LIST_DIR}/rpc_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_port.h ${CMAKE_CURRENT_LIST_DIR}/bridge_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_subscriber.h ${CMAKE_CURRENT_LIST_DIR}/stream_subscriber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rpc_connection.h ${CMAKE_CURRENT_LIST_DIR}/rpc_connection.cpp
  ${_ks_app}/model/chat_message.h ${_ks_app}/model/chat_message.cpp
  ${_ks_app}/viewmodel/vm_labels.h ${_ks_app}/viewmodel/vm_labels.cpp
  ${_ks_app}/viewmodel/chat_vm.h ${_ks_app}/viewmodel/chat_vm.cpp)
# The capsule facade the chat turn reports to: the capsule area's own fragment lists it once
# that area is in the tree.
if(NOT EXISTS ${_ks_app}/capsule/capsule.cmake)
  target_sources(kestrova_app PRIVATE
    ${_ks_app}/capsule/capsule_api.h ${_ks_app}/capsule/capsule_api.cpp)
endif()
# The generated QML type registration includes ChatVm's header by file name.
target_include_directories(kestrova_app PRIVATE ${_ks_app}/viewmodel)
unset(_ks_app)
