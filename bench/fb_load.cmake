quelva_benchmark(fb_load ${CMAKE_CURRENT_SOURCE_DIR}/fb_load.cpp LIBS engine platform_firebird)
# The demo database stays in the build tree between runs.
target_compile_definitions(fb_load PRIVATE QUELVA_BENCH_DATA_DIR="${CMAKE_BINARY_DIR}/bench-data"
  QUELVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
