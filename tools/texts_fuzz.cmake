# A fuzz target for the text tables' loader. The engine is instrumented for coverage;
# the seeds are the heads of the built-in tables, as XML and as key=text lines.
set(texts_corpus ${CMAKE_CURRENT_BINARY_DIR}/texts_fuzz_corpus)
quelva_fuzz_target(texts_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/texts_fuzz/TextTablesFuzz.cpp
  LABEL engine RUNS 20000 MAX_LEN 8192 LIBS engine INSTRUMENT engine CORPUS ${texts_corpus}
  SETUP "/usr/bin/python3 '${CMAKE_CURRENT_LIST_DIR}/texts_fuzz/table_seeds.py' '${texts_corpus}'")
