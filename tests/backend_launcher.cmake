# Backend launcher: core-folder search, port file, probes, starts, and the child guard.
ks_add_test(tst_backend_locator SOURCES host/tst_backend_locator.cpp LIBS kestrova_host)
ks_add_test(tst_backend_launcher SOURCES host/tst_backend_launcher.cpp LIBS kestrova_host)

add_executable(backend_guard_host host/backend_guard_host.cpp)
kestrova_warnings(backend_guard_host)
target_link_libraries(backend_guard_host PRIVATE kestrova_host)
ks_add_test(tst_child_process_guard SOURCES host/tst_child_process_guard.cpp LIBS kestrova_platform)
target_compile_definitions(tst_child_process_guard PRIVATE
  KS_GUARD_HOST_EXE="$<TARGET_FILE:backend_guard_host>")
add_dependencies(tst_child_process_guard backend_guard_host)
