# Card focus behaviour, kestrova/hotkey, key actions and the tray menu.
target_sources(kestrova_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/card_behaviour.h
  ${CMAKE_CURRENT_LIST_DIR}/card_behaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/focus_state.h
  ${CMAKE_CURRENT_LIST_DIR}/focus_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hotkey_channel.h
  ${CMAKE_CURRENT_LIST_DIR}/hotkey_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_actions.h
  ${CMAKE_CURRENT_LIST_DIR}/key_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_menu.h
  ${CMAKE_CURRENT_LIST_DIR}/tray_menu.cpp)
