quelva_benchmark(cube_append ${CMAKE_CURRENT_SOURCE_DIR}/cube_append.cpp OWN_MAIN LIBS engine)
# The generated sales CSVs and their cube files stay in the build tree between runs.
target_compile_definitions(cube_append PRIVATE QUELVA_BENCH_DATA_DIR="${CMAKE_BINARY_DIR}/bench-data")
