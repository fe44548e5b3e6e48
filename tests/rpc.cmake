# Agent backend link: connection, notifications, port discovery, chat view model.

ks_add_test(tst_stream_subscriber SOURCES app/core/tst_stream_subscriber.cpp LIBS kestrova_app)
ks_add_test(tst_bridge_port SOURCES app/core/tst_bridge_port.cpp LIBS kestrova_app)
ks_add_test(tst_rpc_connection SOURCES app/core/tst_rpc_connection.cpp LIBS kestrova_app)
ks_add_test(tst_chat_vm SOURCES app/viewmodel/tst_chat_vm.cpp LIBS kestrova_app)

# Talks to the real reference backend copied to <build>/core.
ks_add_test(tst_backend_link SOURCES app/core/tst_backend_link.cpp LIBS kestrova_app)
add_dependencies(tst_backend_link kestrova_backend_copy)
target_compile_definitions(tst_backend_link PRIVATE KS_BUILD_DIR="${CMAKE_BINARY_DIR}")
math(EXPR _link_timeout "${KESTROVA_TEST_TIMEOUT} / 3")
set_tests_properties(tst_backend_link PROPERTIES TIMEOUT ${_link_timeout})
