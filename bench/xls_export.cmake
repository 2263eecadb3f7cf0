quelva_benchmark(xls_export ${CMAKE_CURRENT_SOURCE_DIR}/xls_export.cpp OWN_MAIN LIBS export views platform_data)
# The generated CSVs stay in the build tree between runs.
target_compile_definitions(xls_export PRIVATE QUELVA_BENCH_DATA_DIR="${CMAKE_BINARY_DIR}/bench-data")
