# A fuzz target for the connection registry's file. The registry is instrumented for
# coverage; the seed is a small tree of the keys the program reads.
quelva_fuzz_target(registry_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/registry_fuzz/RegistryFuzz.cpp
  LABEL platform RUNS 20000 MAX_LEN 8192 LIBS platform_registry INSTRUMENT platform_registry
  SEED_FILES ${CMAKE_CURRENT_LIST_DIR}/registry_fuzz/seed.xml)
