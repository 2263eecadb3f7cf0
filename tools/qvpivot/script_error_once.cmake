# A calculated measure that fails in every cell is told once, and the exit status is 1.
file(MAKE_DIRECTORY ${DIR})
file(WRITE ${DIR}/fails.pas "procedure Parte(var Result: Variant);\nbegin\n  Result := 1 div 0;\nend;\n\nbegin\nend.\n")
execute_process(COMMAND ${EXE} --csv ${CSV} --rows Region --cols Year --measures Amount --script ${DIR}/fails.pas
                        --calc "Parte=Parte" --print plain
                OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REGEX MATCHALL "script error" told "${err}")
list(LENGTH told times)
if(NOT rc EQUAL 1 OR NOT times EQUAL 1)
  message(FATAL_ERROR "qvpivot (${rc}) told the script error ${times} times: ${err}")
endif()
