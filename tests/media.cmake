# Media sessions: MPRIS watcher, kestrova/smtc bridge and the music pill service.
ks_add_test(tst_mpris_player_state SOURCES host/tst_mpris_player_state.cpp
  LIBS kestrova_platform Qt6::DBus)
ks_add_test(tst_media_bridge SOURCES host/tst_media_bridge.cpp
  ${PROJECT_SOURCE_DIR}/src/host/platform/fake/media_sessions_fake.cpp
  LIBS kestrova_host)
ks_add_test(tst_media_sessions_mpris DBUS SOURCES host/tst_media_sessions_mpris.cpp
  support/fake_mpris_player.h support/fake_mpris_player.cpp
  LIBS kestrova_platform Qt6::DBus)
ks_add_test(tst_smtc_service SOURCES app/capsule/tst_smtc_service.cpp LIBS kestrova_app)
ks_add_test(tst_smtc_end_to_end DBUS SOURCES app/capsule/tst_smtc_end_to_end.cpp
  support/fake_mpris_player.h support/fake_mpris_player.cpp
  LIBS kestrova_host kestrova_app Qt6::DBus)
