# qvsnapshot: renders a named scene of the views offscreen into a PNG.
file(GLOB qvsnapshot_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qvsnapshot/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qvsnapshot/*.h)
add_executable(qvsnapshot ${qvsnapshot_sources})
target_include_directories(qvsnapshot PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qvsnapshot PRIVATE views)
set_target_properties(qvsnapshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
