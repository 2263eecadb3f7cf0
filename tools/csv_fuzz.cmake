# A fuzz target for typed CSV, read whole and in parts. The data library is
# instrumented for coverage; the seeds are the CSV fixtures of the tests.
file(GLOB csv_seeds ${PROJECT_SOURCE_DIR}/tests/*/fixtures/*.csv ${PROJECT_SOURCE_DIR}/tests/*/*/fixtures/*.csv
     ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/seed.csv)
quelva_fuzz_target(csv_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/csv_fuzz/TypedCsvFuzz.cpp
  LABEL platform RUNS 20000 MAX_LEN 8192 LIBS platform_data INSTRUMENT platform_data
  SEED_FILES ${csv_seeds})
