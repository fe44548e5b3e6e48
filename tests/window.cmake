ks_add_test(tst_window_channel SOURCES host/tst_window_channel.cpp
  LIBS kestrova_host kestrova_platform_fake)
