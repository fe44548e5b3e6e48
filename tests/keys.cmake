ks_add_test(tst_focus_state SOURCES host/tst_focus_state.cpp
  LIBS kestrova_host kestrova_platform_fake)
ks_add_test(tst_hotkey_actions SOURCES host/tst_hotkey_actions.cpp
  LIBS kestrova_host kestrova_platform_fake)
ks_add_test(tst_keys_x11 SOURCES host/tst_keys_x11.cpp X11
  LIBS kestrova_host kestrova_platform)
