# A fuzz target for display pictures: FormatFloat, FormatCurr, FormatDateTime and
# Format. The run-time library is instrumented for coverage; the seeds are the
# pictures the tests and stored formats use, kept here as hex.
quelva_fuzz_target(picture_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/picture_fuzz/PictureFuzz.cpp
  LABEL platform RUNS 50000 MAX_LEN 256 LIBS platform_rtl INSTRUMENT platform_rtl
  HEX_SEEDS ${CMAKE_CURRENT_LIST_DIR}/picture_fuzz/seeds.hex)
