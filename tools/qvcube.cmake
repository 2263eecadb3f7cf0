add_executable(qvcube ${CMAKE_CURRENT_LIST_DIR}/qvcube/main.cpp)
target_include_directories(qvcube PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qvcube PRIVATE engine)
