# The cube-file commands of qvcube (save, info, resave).
target_sources(qvcube PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qvcube/qvcube_file.cpp)
