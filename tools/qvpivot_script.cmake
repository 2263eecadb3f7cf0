# qvpivot's --script FILE and --calc 'Caption=Procedure': the slice script and
# calculated measures bound to its handlers.
if(TARGET qvpivot)
  target_sources(qvpivot PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/qvpivot/qvpivot_script.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/qvpivot/qvpivot_script.h)
endif()
