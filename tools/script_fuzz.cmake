# A fuzz target for the parsers of the four script languages. The script engine is
# instrumented for coverage; each seed is a handler of one language, its first
# character naming the language.
file(GLOB script_seeds ${CMAKE_CURRENT_LIST_DIR}/script_fuzz/seeds/*.txt)
quelva_fuzz_target(script_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/script_fuzz/ScriptParserFuzz.cpp
  LABEL platform RUNS 20000 MAX_LEN 4096 LIBS platform_script INSTRUMENT platform_script
  SEED_FILES ${script_seeds})
