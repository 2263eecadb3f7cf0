add_executable(xmlcat ${CMAKE_CURRENT_LIST_DIR}/xmlcat/main.cpp)
target_include_directories(xmlcat PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(xmlcat PRIVATE engine)
