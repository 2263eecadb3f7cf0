# Report templates drawn from the fuzzer's input (tests/TemplateGenerator.h), each printed
# on its papers and its prepared pages checked (tests/PrintedPageChecks.h): its first eight
# bytes seed the drawing, the rest make its first choices. The report layer and the report
# objects are instrumented for coverage; the seeds are kept here as hex.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
include(${PROJECT_SOURCE_DIR}/tests/GeneratedTemplates.cmake)
quelva_fuzz_target(template_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/template_fuzz/TemplateFuzz.cpp
  LABEL report RUNS 4 MAX_LEN 256 LIBS report platform_data Qt6::Widgets INSTRUMENT platform_report report
  HEX_SEEDS ${CMAKE_CURRENT_LIST_DIR}/template_fuzz/seeds.hex ENVIRONMENT QT_QPA_PLATFORM=offscreen)
target_sources(template_fuzz PRIVATE ${GENERATED_TEMPLATE_SOURCES})
target_include_directories(template_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests)
