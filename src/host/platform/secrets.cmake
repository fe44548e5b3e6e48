# Secret protection: the interface, the fake for tests, and the implementation for this system.
target_sources(kestrova_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/secret_protector.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/secret_protector_fake.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/secret_protector_fake.cpp)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(PkgConfig REQUIRED)
  # GLOBAL: the static library passes the link on to executables in other folders.
  pkg_check_modules(KS_SECRET_DEPS REQUIRED IMPORTED_TARGET GLOBAL libsecret-1 libcrypto)
  target_sources(kestrova_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/linux/master_key_store_linux.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/master_key_store_linux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/secret_protector_linux.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/secret_protector_linux.cpp)
  target_link_libraries(kestrova_platform PRIVATE PkgConfig::KS_SECRET_DEPS)
endif()
