# A random walk through the slice grid driven by the fuzzer's input: its first byte
# picks the starting layout, the next eight seed the walk and the rest make its first
# choices (tests/GridWalk.cpp). The views and the slice are instrumented for coverage;
# the seeds are kept here as hex.
find_package(Qt6 REQUIRED COMPONENTS Test)
quelva_fuzz_target(grid_walk_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/grid_walk_fuzz/GridWalkFuzz.cpp
  LABEL views RUNS 20 MAX_LEN 512 LIBS views export Qt6::Test INSTRUMENT views slice
  HEX_SEEDS ${CMAKE_CURRENT_LIST_DIR}/grid_walk_fuzz/seeds.hex ENVIRONMENT QT_QPA_PLATFORM=offscreen)
include(${PROJECT_SOURCE_DIR}/tests/GridWalk.cmake)
target_sources(grid_walk_fuzz PRIVATE ${GRID_WALK_SOURCES})
