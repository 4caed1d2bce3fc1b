# Makes the release package of a build folder, unpacks it into an empty
# folder and runs speak from there on the overview formula: the package must
# work where it lands, with nothing from the build tree.
#
#   cmake -DBUILD=DIR -DWORK=DIR -DARCHIVE=NAME -DSPEAK=NAME [-DRUNNER=PROG]
#         -P run_package.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD WORK ARCHIVE SPEAK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_package.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/package ${WORK}/unpacked)
execute_process(
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackConfig.cmake
          -B ${WORK}/package -D CPACK_COMPONENTS_ALL=release
  OUTPUT_VARIABLE cpack_output ERROR_VARIABLE cpack_output
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${cpack_output}")
endif()
if(NOT EXISTS ${WORK}/package/${ARCHIVE})
  message(FATAL_ERROR "cpack made no ${ARCHIVE}:\n${cpack_output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK}/package/${ARCHIVE}
                WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ARCHIVE}")
endif()

string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" top ${ARCHIVE})
set(folder ${WORK}/unpacked/${top})
file(GLOB_RECURSE unpacked RELATIVE ${folder} ${folder}/*)
list(SORT unpacked)
string(REPLACE ";" " " listing "${unpacked}")
message("unpacked ${ARCHIVE}: ${listing}")
set(expected_files README.txt dutch.h dutch.def examples/host.c ${SPEAK}
    docs/README.md docs/NOTATION.md docs/INTEGRATION.md)
if(ARCHIVE MATCHES "win32")
  list(APPEND expected_files dutch.lib)
endif()
foreach(expected IN LISTS expected_files)
  if(NOT expected IN_LIST unpacked)
    message(FATAL_ERROR "${ARCHIVE} lacks ${top}/${expected}")
  endif()
endforeach()

# Run from the folder above the package: speak must find its module and its
# documents by its own location.
set(formula "2 3/4 + x^2")
execute_process(COMMAND ${RUNNER} ${folder}/${SPEAK} ${formula}
                WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE status)
string(REPLACE "\r" "" output "${output}")
message("${SPEAK} \"${formula}\" from the unpacked package (status ${status}):\n${output}${errors}")
set(expected_output [=[2 3/4 + x^2
  1       M_MN_C\002_p
  2.1     M_MN_C\003_p
  2.2     M_MN_O\004_1
  3       Znaki\pl
  4       Bukvi\x_b
  5       Znaki\st,M_MN_C\002_p
  heard:  M_MN_C\002_p M_MN_C\003_p M_MN_O\004_1 Znaki\pl Bukvi\x_b Znaki\st M_MN_C\002_p
]=])
if(NOT status EQUAL 0 OR NOT output STREQUAL expected_output)
  message(FATAL_ERROR "expected status 0 and:\n${expected_output}")
endif()

# Its help names the documents where the package put them.
execute_process(COMMAND ${RUNNER} ${folder}/${SPEAK} --help
                WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT help MATCHES "${top}/docs/README.md")
  message(FATAL_ERROR "speak --help does not name ${top}/docs/README.md:\n${help}")
endif()
