# The capsule in the main process: controller and facade, shell, data provider.
ks_add_test(tst_capsule_controller SOURCES app/capsule/tst_capsule_controller.cpp LIBS kestrova_app)
ks_add_test(tst_capsule_shell SOURCES app/capsule/tst_capsule_shell.cpp LIBS kestrova_app)
ks_add_test(tst_capsule_data_provider SOURCES app/capsule/tst_capsule_data_provider.cpp
  LIBS kestrova_app)
