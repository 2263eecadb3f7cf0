# A fuzz target for chart templates. The views and the engine are instrumented for
# coverage; the seed templates are kept here as hex.
quelva_fuzz_target(chart_template_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/chart_fuzz/ChartTemplateFuzz.cpp
  LABEL views RUNS 20000 MAX_LEN 4096 LIBS views INSTRUMENT views
  HEX_SEEDS ${CMAKE_CURRENT_LIST_DIR}/chart_fuzz/seeds.hex ENVIRONMENT QT_QPA_PLATFORM=offscreen)
