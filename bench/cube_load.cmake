quelva_benchmark(cube_load ${CMAKE_CURRENT_SOURCE_DIR}/cube_load.cpp LIBS engine)
