quelva_benchmark(rtl_variant ${CMAKE_CURRENT_SOURCE_DIR}/rtl_variant.cpp LIBS platform_rtl)
