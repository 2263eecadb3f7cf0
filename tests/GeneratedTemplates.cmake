# The template generator and the checks of printed pages (tests/TemplateGenerator.h,
# tests/PrintedPageChecks.h), built into the report tests and into template_fuzz.
set(GENERATED_TEMPLATE_SOURCES
  ${PROJECT_SOURCE_DIR}/tests/TemplateGenerator.cpp
  ${PROJECT_SOURCE_DIR}/tests/PrintedPageChecks.cpp)
