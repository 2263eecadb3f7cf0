quelva_benchmark(report_print ${CMAKE_CURRENT_SOURCE_DIR}/report_print.cpp OWN_MAIN LIBS report platform_data Qt6::Widgets)
# The generated sales CSVs stay in the build tree between runs; the template is the shipped one.
target_compile_definitions(report_print PRIVATE QUELVA_BENCH_DATA_DIR="${CMAKE_BINARY_DIR}/bench-data"
                                                QUELVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
