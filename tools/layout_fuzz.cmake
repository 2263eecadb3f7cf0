# A fuzz target for slice layouts. The slice and the engine are instrumented for
# coverage; the seed layouts are kept here as hex (a version-2, a version-1 and a
# legacy one).
quelva_fuzz_target(layout_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz/LayoutFuzz.cpp
  LABEL slice RUNS 5000 MAX_LEN 8192 LIBS slice platform_data INSTRUMENT slice
  HEX_SEEDS ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz/seeds.hex)
