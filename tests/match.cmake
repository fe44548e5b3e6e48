# The matcher needs Qt Core only, so its tests link it alone rather than the app and its test
# support; they run like every other test (offscreen, own config folder, time limit).
function(ks_add_match_test name)
  add_executable(${name} ${ARGN})
  kestrova_warnings(${name})
  target_link_libraries(${name} PRIVATE kestrova_match Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    KS_MATCH_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/app/core/match")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${KESTROVA_TEST_TIMEOUT} ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config-home/${name}")
endfunction()

ks_add_match_test(tst_pinyin_table app/core/match/tst_pinyin_table.cpp)
ks_add_match_test(tst_matcher app/core/match/tst_matcher.cpp app/core/match/names.txt)
ks_add_match_test(tst_frecency app/core/match/tst_frecency.cpp)
ks_add_match_test(tst_match_index app/core/match/tst_match_index.cpp)
