# The grid walk (tests/GridWalk.h), built into the views' tests and into grid_walk_fuzz.
set(GRID_WALK_SOURCES
  ${PROJECT_SOURCE_DIR}/tests/GridWalk.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkActed.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkAxisView.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkCalendar.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkCaptions.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkCompare.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkControls.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkDetail.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkFormats.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkLiveChecks.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkOracle.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkPainted.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkPlaces.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkSequences.cpp
  ${PROJECT_SOURCE_DIR}/tests/GridWalkStarts.cpp)
