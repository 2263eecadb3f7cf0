quelva_benchmark(cube_file ${CMAKE_CURRENT_SOURCE_DIR}/cube_file.cpp LIBS engine)
