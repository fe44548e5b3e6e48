# Global hotkeys and the keyboard observer of the platform seam.
target_sources(kestrova_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hotkeys.h)
if(TARGET kestrova_platform_fake)
  target_sources(kestrova_platform_fake PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/fake/fake_hotkeys.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/fake_hotkeys.cpp)
endif()
