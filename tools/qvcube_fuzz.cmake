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
# Cube files whose field schema the custom mutator changes and writes back whole
# (lengths and compression valid): the seeds are the seed's cube files and, kept
# as hex, a cube of every kind of field the program writes (plain and compressed)
# and files of schemas it never writes.
set(schema_corpus ${CMAKE_CURRENT_BINARY_DIR}/cube_schema_fuzz_corpus)
quelva_fuzz_target(cube_schema_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/CubeSchemaFuzz.cpp
  LABEL engine RUNS 20000 MAX_LEN 16384 LIBS engine INSTRUMENT engine CORPUS ${schema_corpus}
  HEX_SEEDS ${CMAKE_CURRENT_LIST_DIR}/cube_fuzz/schema_seeds.hex
  SETUP "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${schema_corpus}/seed-none.mdc' --compress none"
        "$<TARGET_FILE:qvcube> save --csv '${seed}.csv' --out '${schema_corpus}/seed-max.mdc' --compress max")
add_dependencies(cube_schema_fuzz qvcube)
