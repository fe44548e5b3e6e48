ks_add_test(tst_capsule_link SOURCES host/tst_capsule_link.cpp LIBS kestrova_host)
ks_add_test(tst_pipe_service SOURCES app/capsule/tst_pipe_service.cpp LIBS kestrova_app)
ks_add_test(tst_capsule_process_shell SOURCES app/capsule/tst_capsule_process_shell.cpp
  LIBS kestrova_app)
# Both processes for real: this test is the main process's link, the capsule is the program.
ks_add_test(tst_capsule_processes SOURCES host/tst_capsule_processes.cpp LIBS kestrova_host X11)
target_compile_definitions(tst_capsule_processes PRIVATE KS_DESK_EXE="$<TARGET_FILE:kestrova_desk>")
add_dependencies(tst_capsule_processes kestrova_desk)
