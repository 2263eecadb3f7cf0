# A fuzz target for the one reader of SQL text, the drivers' parameter rewrite
# and the custom cubes' statement check. The reader and the check are
# instrumented for coverage; the seeds are selects with parameters, literals
# of every form, comments and quoted names.
file(GLOB sql_seeds ${CMAKE_CURRENT_LIST_DIR}/sql_fuzz/seeds/*.sql)
quelva_fuzz_target(sql_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/sql_fuzz/SqlCheckFuzz.cpp
  LABEL custom RUNS 20000 MAX_LEN 2048 LIBS custom INSTRUMENT platform_sql custom
  SEED_FILES ${sql_seeds})
