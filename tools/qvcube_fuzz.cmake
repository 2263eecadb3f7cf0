# Fuzz targets for the cube reader, appending a cube file and the XML round trip. The
# engine is instrumented for coverage; ctest makes seed corpora with qvcube (plain and
# compressed) and runs each target briefly.
option(QUELVA_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)
if(QUELVA_FUZZ)
  target_link_options(qvcube PRIVATE -fsanitize=fuzzer-no-link)
endif()
set(corpus ${CMAKE_CURRENT_BINARY_DIR}/cube_fuzz_corpus)
set(xml_corpus ${CMAKE_CURRENT_BINARY_DIR}/xml_fuzz_corpus)
set(append_corpus ${CMAKE_CURRENT_BINARY_DIR}/cube_append_fuzz_corpus)
set(seed ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/seed)
quelva_fuzz_target(cube_file_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/CubeFileFuzz.cpp
  LABEL engine RUNS 20000 MAX_LEN 8192 LIBS engine INSTRUMENT engine CORPUS ${corpus}
  SETUP "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${corpus}/seed-none.mdc' --compress none"
        "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${corpus}/seed-max.mdc' --compress max")
quelva_fuzz_target(xml_roundtrip_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/XmlRoundTripFuzz.cpp
  LABEL engine RUNS 20000 MAX_LEN 4096 LIBS engine CORPUS ${xml_corpus}
  SETUP "cp '${seed}.xml' '${xml_corpus}/'")
# Appending to a cube of the seed's records: the seeds are the same cube files.
quelva_fuzz_target(cube_append_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/CubeAppendFuzz.cpp
  LABEL engine RUNS 20000 MAX_LEN 8192 LIBS engine platform_data INSTRUMENT engine CORPUS ${append_corpus}
  SETUP "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${append_corpus}/seed-none.mdc' --compress none"
        "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${append_corpus}/seed-max.mdc' --compress max")
add_dependencies(cube_file_fuzz qvcube) # makes the seeds
add_dependencies(cube_append_fuzz qvcube)
