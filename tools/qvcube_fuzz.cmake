# libFuzzer targets for the cube reader and the XML round trip (configure with
# clang and -DQUELVA_FUZZ=ON). The engine is instrumented for coverage; ctest
# makes a seed corpus with qvcube (plain and compressed) and runs each target briefly.
option(QUELVA_FUZZ "Build the cube-file fuzz target (clang only)" OFF)
if(QUELVA_FUZZ)
  target_compile_options(engine PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(qvcube PRIVATE -fsanitize=fuzzer-no-link)
  # quelva_fuzz_target(NAME SOURCE CORPUS MAX_LEN SETUP...): the target and a
  # brief ctest run over a corpus that the SETUP commands fill.
  function(quelva_fuzz_target name source corpus max_len)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/${source})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${name} PRIVATE engine)
    string(JOIN " && " setup "mkdir -p '${corpus}'" ${ARGN})
    add_test(NAME ${name}_seeds
             COMMAND sh -c "${setup} && $<TARGET_FILE:${name}> -runs=20000 -max_len=${max_len} -rss_limit_mb=2048 '${corpus}'")
    set_tests_properties(${name}_seeds PROPERTIES LABELS engine TIMEOUT 900)
  endfunction()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/cube_fuzz_corpus)
  set(seed ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/seed)
  quelva_fuzz_target(cube_file_fuzz CubeFileFuzz.cpp ${corpus} 8192
    "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${corpus}/seed-none.mdc' --compress none"
    "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${corpus}/seed-max.mdc' --compress max")
  quelva_fuzz_target(xml_roundtrip_fuzz XmlRoundTripFuzz.cpp ${CMAKE_CURRENT_BINARY_DIR}/xml_fuzz_corpus 4096
    "cp '${seed}.xml' '${CMAKE_CURRENT_BINARY_DIR}/xml_fuzz_corpus/'")
endif()
