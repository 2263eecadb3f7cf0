# A fuzz target for the settings file. The application library is instrumented for
# coverage; the seed holds parameters and an ERP connection entry.
quelva_fuzz_target(config_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/config_fuzz/ConfigStoreFuzz.cpp
  LABEL app RUNS 20000 MAX_LEN 8192 LIBS app INSTRUMENT app
  SEED_FILES ${CMAKE_CURRENT_LIST_DIR}/config_fuzz/seed.xml)
