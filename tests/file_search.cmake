ks_add_test(tst_local_file_index SOURCES app/core/tst_local_file_index.cpp
  app/core/file_tree_fixture.h LIBS kestrova_app)
ks_add_test(tst_everything_search SOURCES app/core/tst_everything_search.cpp
  app/core/file_tree_fixture.h LIBS kestrova_app)
ks_add_test(tst_file_name_table SOURCES app/core/tst_file_name_table.cpp LIBS kestrova_app)
