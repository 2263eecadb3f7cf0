# A fuzz target for the custom-cube exchange file. The custom-cube library is
# instrumented for coverage; the seeds are the shipped empty template and a filled
# definition.
quelva_fuzz_target(exchange_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/exchange_fuzz/ExchangeFuzz.cpp
  LABEL custom RUNS 20000 MAX_LEN 8192 LIBS custom INSTRUMENT custom
  SEED_FILES ${PROJECT_SOURCE_DIR}/resources/NuevoCubo.xml ${CMAKE_CURRENT_LIST_DIR}/exchange_fuzz/filled.xml)
