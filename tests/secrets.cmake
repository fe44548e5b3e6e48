# Secret store tests. With a keyring: a gnome-keyring daemon the test starts on the private bus.
ks_add_test(tst_secrets DBUS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/core/tst_secrets.cpp
          ${CMAKE_CURRENT_LIST_DIR}/app/core/secrets_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/app/core/secrets_test_support.cpp
  LIBS kestrova_app Qt6::DBus)

# Without one: a private bus that cannot start the installed keyring daemon on demand, which
# the standard session bus of dbus-run-session would do.
add_executable(tst_secrets_no_keyring
  ${CMAKE_CURRENT_LIST_DIR}/app/core/tst_secrets_no_keyring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/core/secrets_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/app/core/secrets_test_support.cpp)
kestrova_warnings(tst_secrets_no_keyring)
target_link_libraries(tst_secrets_no_keyring PRIVATE ks_test_support Qt6::Test kestrova_app)
add_test(NAME tst_secrets_no_keyring
  COMMAND dbus-run-session
          --config-file=${CMAKE_CURRENT_LIST_DIR}/app/core/no_activation_bus.conf
          -- $<TARGET_FILE:tst_secrets_no_keyring>)
set_tests_properties(tst_secrets_no_keyring PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
