quelva_benchmark(slice_compute ${CMAKE_CURRENT_SOURCE_DIR}/slice_compute.cpp LIBS slice)
