# The launcher: tab manager, records, and the screen view model against the fake backend,
# generated file trees and the fake desktop shell.
ks_add_test(tst_mini_window_manager SOURCES app/view/mini/tst_mini_window_manager.cpp LIBS kestrova_app)
ks_add_test(tst_mini_records SOURCES app/view/mini/tst_mini_records.cpp LIBS kestrova_app)
target_include_directories(tst_mini_records PRIVATE ${PROJECT_SOURCE_DIR}/src/app/view/mini)
ks_add_test(tst_mini_window SOURCES app/view/mini/tst_mini_window.cpp LIBS kestrova_app)
target_include_directories(tst_mini_window PRIVATE ${PROJECT_SOURCE_DIR}/src/app/view/mini)
# The desktop shell on Linux: desktop entries and starting programs.
ks_add_test(tst_shell_linux SOURCES app/view/mini/tst_shell_linux.cpp LIBS kestrova_platform)
# The tool catalogue: rebuilding it from the backend's listings, the app panel and the
# all-tools page, against the fake backend.
ks_add_test(tst_mini_tools SOURCES app/view/mini/tst_mini_tools.cpp LIBS kestrova_app)
target_include_directories(tst_mini_tools PRIVATE ${PROJECT_SOURCE_DIR}/src/app/view/mini)
# The launcher view in an offscreen window: clicks, keys and the window height.
ks_add_test(tst_launcher_view SOURCES app/view/mini/tst_launcher_view.cpp LIBS kestrova_app)
target_include_directories(tst_launcher_view PRIVATE ${PROJECT_SOURCE_DIR}/src/app/view/mini)
