# Backend and helper processes: core-folder search, port file, loopback probes, start and stop.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_sources(kestrova_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/backend_launcher.h
  ${CMAKE_CURRENT_LIST_DIR}/backend_launcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backend_locator.h
  ${CMAKE_CURRENT_LIST_DIR}/backend_locator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loopback_probe.h
  ${CMAKE_CURRENT_LIST_DIR}/loopback_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_file.h
  ${CMAKE_CURRENT_LIST_DIR}/port_file.cpp)
target_link_libraries(kestrova_host PUBLIC Qt6::Network)
