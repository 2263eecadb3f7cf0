# libFuzzer targets for the cube reader and the XML round trip (configure with
# clang and -DQUELVA_FUZZ=ON). The engine is instrumented for coverage; ctest
# makes a seed corpus with qvcube (plain and compressed) and runs each target briefly.
option(QUELVA_FUZZ "Build the cube-file fuzz target (clang only)" OFF)
if(QUELVA_FUZZ)
  target_compile_options(engine PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(qvcube PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(cube_file_fuzz ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/CubeFileFuzz.cpp)
  target_include_directories(cube_file_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(cube_file_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_options(cube_file_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(cube_file_fuzz PRIVATE engine)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/cube_fuzz_corpus)
  add_test(NAME cube_file_fuzz_corpus
           COMMAND sh -c "mkdir -p '${corpus}' && \
$<TARGET_FILE:qvcube> save --csv '${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/seed.csv' --out '${corpus}/seed-none.mdc' --compress none && \
$<TARGET_FILE:qvcube> save --csv '${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/seed.csv' --out '${corpus}/seed-max.mdc' --compress max")
  set_tests_properties(cube_file_fuzz_corpus PROPERTIES LABELS engine FIXTURES_SETUP cube_fuzz_corpus)
  add_test(NAME cube_file_fuzz_seeds
           COMMAND cube_file_fuzz -runs=20000 -max_len=8192 -rss_limit_mb=2048 ${corpus})
  set_tests_properties(cube_file_fuzz_seeds PROPERTIES LABELS engine TIMEOUT 900
                       FIXTURES_REQUIRED cube_fuzz_corpus)
  add_executable(xml_roundtrip_fuzz ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/XmlRoundTripFuzz.cpp)
  target_include_directories(xml_roundtrip_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(xml_roundtrip_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_options(xml_roundtrip_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(xml_roundtrip_fuzz PRIVATE engine)
  set(xml_corpus ${CMAKE_CURRENT_BINARY_DIR}/xml_fuzz_corpus)
  add_test(NAME xml_roundtrip_fuzz_seeds
           COMMAND sh -c "mkdir -p '${xml_corpus}' && cp '${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/seed.xml' '${xml_corpus}/' && \
$<TARGET_FILE:xml_roundtrip_fuzz> -runs=20000 -max_len=4096 -rss_limit_mb=2048 '${xml_corpus}'")
  set_tests_properties(xml_roundtrip_fuzz_seeds PROPERTIES LABELS engine TIMEOUT 900)
endif()
