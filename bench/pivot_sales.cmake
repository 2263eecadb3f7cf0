quelva_benchmark(pivot_sales ${CMAKE_CURRENT_SOURCE_DIR}/pivot_sales.cpp OWN_MAIN LIBS slice)
# The generated sales CSVs stay in the build tree between runs.
target_compile_definitions(pivot_sales PRIVATE QUELVA_BENCH_DATA_DIR="${CMAKE_BINARY_DIR}/bench-data")
