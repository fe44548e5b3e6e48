# Global hotkeys and the keyboard observer of the platform seam.
target_sources(kestrova_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hotkeys.h)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KS_XCB_KEYS REQUIRED IMPORTED_TARGET xcb xcb-xinput)
  target_sources(kestrova_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_key_source.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_key_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_global_hotkeys.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_global_hotkeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_keyboard_observer.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_keyboard_observer.cpp)
  target_link_libraries(kestrova_platform PRIVATE PkgConfig::KS_XCB_KEYS)
endif()
if(TARGET kestrova_platform_fake)
  target_sources(kestrova_platform_fake PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/fake/fake_hotkeys.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/fake_hotkeys.cpp)
endif()
