# make_bitmaps' options: each case runs the program and checks its status
# and the start of its message.
#
#   cmake -DPROGRAM=make_bitmaps -DWORK=DIR -P make_bitmaps_usage.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK})
# Each case: status|expected output (a regular expression)|arguments...
set(cases
    "2|make_bitmaps: The following argument was not expected: --bogus|--bogus"
    "2|make_bitmaps: one of DIR, --check DIR or --contact-sheet FILE.png is required|"
    "2|make_bitmaps: --check: 1 required DIR missing|--check"
    "2|make_bitmaps: --scale: Value 0 not in range 1 to 16|--scale|0|--contact-sheet|${WORK}/a.png"
    "1|make_bitmaps: cannot write ${WORK}/no/such/folder/a.png|--contact-sheet|${WORK}/no/such/folder/a.png"
    "0|Usage: make_bitmaps \\[OPTIONS\\] \\[DIR\\]|--help"
    "0|^$|--scale|2|--contact-sheet|${WORK}/b.png")
set(failed 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields status pattern)
  execute_process(COMMAND ${PROGRAM} ${fields} OUTPUT_VARIABLE out
                  ERROR_VARIABLE out RESULT_VARIABLE actual)
  if(NOT actual STREQUAL status OR NOT out MATCHES "${pattern}")
    message(SEND_ERROR "make_bitmaps ${fields}: status ${actual}, expected "
                       "${status}; output:\n${out}")
  endif()
endforeach()
if(NOT EXISTS ${WORK}/b.png)
  message(SEND_ERROR "make_bitmaps --contact-sheet wrote no file")
endif()
