quelva_benchmark(engine_containers ${CMAKE_CURRENT_SOURCE_DIR}/engine_containers.cpp LIBS engine)
