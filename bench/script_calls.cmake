quelva_benchmark(script_calls ${CMAKE_CURRENT_SOURCE_DIR}/script_calls.cpp LIBS platform_script)
