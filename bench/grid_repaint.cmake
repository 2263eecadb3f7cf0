quelva_benchmark(grid_repaint ${CMAKE_CURRENT_SOURCE_DIR}/grid_repaint.cpp LIBS views Qt6::Widgets)
