# Window, screen, foreground and single-instance parts of the platform seam.
target_sources(kestrova_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screens.cpp)
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(kestrova_platform PUBLIC Qt6::Network)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KS_XCB REQUIRED IMPORTED_TARGET xcb xcb-shape)
  target_sources(kestrova_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/linux/qt_geometry.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_connection.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/x11_connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/linux_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/linux_native_window_ops.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/linux_foreground_info.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/linux_single_instance.cpp)
  target_link_libraries(kestrova_platform PRIVATE PkgConfig::KS_XCB)
endif()

# Scriptable fakes of the same interfaces, for tests.
add_library(kestrova_platform_fake STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fake/fake_window_system.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/fake_window_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/fake_single_instance.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/fake_single_instance.cpp)
kestrova_warnings(kestrova_platform_fake)
target_link_libraries(kestrova_platform_fake PUBLIC kestrova_platform)
