# What the qvreport checks share: run qvreport with the given arguments into the
# PDF ${OUT} through ${TEMPLATE}, check its page count with pdfinfo, and read its
# text back with pdftotext.

# Runs ${EXE} with ARGN; the PDF must have `pages` pages. Its text goes to `text_var`.
function(qvreport_pdf pages text_var)
  get_filename_component(dir ${OUT} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${EXE} ${ARGN} --template ${TEMPLATE} --pdf ${OUT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "qvreport failed: ${err}")
  endif()
  execute_process(COMMAND pdfinfo ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE info)
  if(NOT rc EQUAL 0 OR NOT info MATCHES "Pages: +${pages}\n")
    message(FATAL_ERROR "pdfinfo: ${info}")
  endif()
  execute_process(COMMAND pdftotext -layout ${OUT} - RESULT_VARIABLE rc OUTPUT_VARIABLE text)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pdftotext failed")
  endif()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Fails naming the first of ARGN that `text` lacks.
function(expect_texts text)
  foreach(e IN LISTS ARGN)
    string(FIND "${text}" "${e}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the PDF lacks '${e}':\n${text}")
    endif()
  endforeach()
endfunction()
