# Compiles dutch.rc with windres to a .res file and runs check_resources on
# it. Arguments: WINDRES, CHECKER, RC, OUT.
get_filename_component(rc_dir ${RC} DIRECTORY)
execute_process(COMMAND ${WINDRES} ${RC} -O res -o ${OUT}
                RESULT_VARIABLE windres_result)
if(NOT windres_result EQUAL 0)
  message(FATAL_ERROR "windres failed on ${RC}")
endif()
execute_process(COMMAND ${CHECKER} ${OUT} ${rc_dir}
                RESULT_VARIABLE check_result)
if(NOT check_result EQUAL 0)
  message(FATAL_ERROR "check_resources found problems in ${OUT}")
endif()
