# The installed program end to end under Xvfb with openbox (the reference backend included).
ks_add_test(tst_desk_e2e SOURCES e2e/tst_desk_e2e.cpp X11 LIBS Qt6::Gui Qt6::Network)
add_dependencies(tst_desk_e2e kestrova_desk kestrova_backend_copy)
target_compile_definitions(tst_desk_e2e PRIVATE
  KS_DESK_EXE="$<TARGET_FILE:kestrova_desk>"
  KS_CORE_DIR="${CMAKE_BINARY_DIR}/core"
  KS_E2E_SHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/e2e-shots")
