ks_add_test(tst_window_channel SOURCES host/tst_window_channel.cpp
  LIBS kestrova_host kestrova_platform_fake)
ks_add_test(tst_native_window SOURCES app/core/tst_native_window.cpp LIBS kestrova_app)
ks_add_test(tst_host_window SOURCES host/tst_host_window.cpp
  LIBS kestrova_host kestrova_platform_fake)
ks_add_test(tst_single_instance SOURCES host/tst_single_instance.cpp LIBS kestrova_platform)
ks_add_test(tst_x11_window SOURCES host/tst_x11_window.cpp LIBS kestrova_host X11)
target_compile_definitions(tst_x11_window PRIVATE KS_DESK_EXE="$<TARGET_FILE:kestrova_desk>")
add_dependencies(tst_x11_window kestrova_desk)
ks_add_test(tst_autostart SOURCES app/core/tst_autostart.cpp LIBS kestrova_app)
